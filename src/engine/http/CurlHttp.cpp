// libcurl behind the service workers, in the network module (HttpModule.h): one easy handle per
// request, no signals (workers are threads), loopback never sent through a proxy, and every transfer
// bounded in time and size.
#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

#include "engine/services/HttpModule.h"

namespace {

// Shared between DecantHttpPerform and OnData through CURLOPT_WRITEDATA. It can live on the
// caller's stack because curl_easy_perform blocks until the transfer ends.
struct Transfer {
    std::string* body;
    size_t maxBytes;
    // libcurl reports a refused chunk only as a write error, so this flag is what lets the caller
    // name the size limit as the cause.
    bool tooLarge = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before appending, so a chunk is taken whole or not at all: with a limit of 10 and 8
    // bytes held, 2 more fit and 3 end the transfer.
    if (t->body->size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body->append(data, n);
    return n;
}

// A nonzero return makes curl_easy_perform give up with CURLE_ABORTED_BY_CALLBACK. A null flag
// means the request cannot be cancelled; otherwise the flag must outlive the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel && cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

std::string NoProxyList() {
    const char* env = std::getenv("no_proxy");
    if (!env || !*env) env = std::getenv("NO_PROXY");
    std::string list = env && *env ? std::string(env) + "," : std::string();
    return list + "localhost,127.0.0.1,::1";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void DecantHttpPerform(const Http::Request* in,
                                                                         Http::Response* out) {
    static std::once_flag once;
    // Workers may arrive here together; the late ones wait until the global setup has finished.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    const Http::Request& request = *in;
    Http::Response& response = *out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "could not start a transfer";
        return;
    }
    // Zeroed so that an empty text afterwards means libcurl left no detail. It must outlive the
    // handle that writes to it.
    char errorText[CURL_ERROR_SIZE] = {};
    Transfer transfer{&response.body, request.maxBytes};
    const std::string noProxy = NoProxyList();
    curl_slist* headers = nullptr;

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Decant");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Without this libcurl never calls OnProgress, and cancelling would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, request.cancel);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so the body must stay unchanged until the
        // transfer ends. The explicit size below lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        if (!request.contentType.empty()) {
            const std::string header = "Content-Type: " + request.contentType;
            // The append copies the text, so `header` may go out of scope; the list itself is
            // needed until the transfer is over.
            headers = curl_slist_append(headers, header.c_str());
        }
        headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }

    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    curl_off_t retryAfter = 0;
    if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0)
        response.retryAfterSeconds = static_cast<long>(retryAfter);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    // CURLE_OK only means an answer arrived: a 404 lands here too, with ok false and the error
    // "HTTP 404".
    if (rc == CURLE_OK) {
        response.ok = response.status >= 200 && response.status < 300;
        if (!response.ok) response.error = "HTTP " + std::to_string(response.status);
    } else if (transfer.tooLarge) {
        response.error = "the answer is larger than " + std::to_string(request.maxBytes) + " bytes";
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
        response.error = "aborted";
    } else {
        response.error = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(rc));
    }
}
