// The browser build's HTTP: the page's fetch, waited for synchronously on the calling worker thread
// (never the main thread, as on the desktop). The browser follows redirects and enforces its own
// cross-origin rules; size limits and cancelling are kept here.
#include "engine/services/Http.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "engine/services/Url.h"

namespace {
// The server's Retry-After in whole seconds (the delay form only), -1 when it sent none.
long RetryAfter(emscripten_fetch_t* fetch) {
    const size_t n = emscripten_fetch_get_response_headers_length(fetch);
    if (n == 0) return -1;
    // The reported length leaves out the terminating zero, hence the extra byte.
    std::vector<char> text(n + 1);
    emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
    char** pairs = emscripten_fetch_unpack_response_headers(text.data());
    long seconds = -1;
    // The unpacked array alternates names and values and ends with a null, so each step skips a
    // pair.
    for (char** p = pairs; p && p[0] && p[1]; p += 2) {
        if (strcasecmp(p[0], "retry-after") != 0) continue;
        char* end = nullptr;
        const long v = std::strtol(p[1], &end, 10);
        // When no digits were read, end stays at the start, as with a date such as "Wed, 21 Oct".
        // "120" gives 120, while "0" leaves -1.
        if (end != p[1] && v > 0) seconds = v;
    }
    emscripten_fetch_free_unpacked_response_headers(pairs);
    return seconds;
}
}  // namespace

Http::Response Http::Perform(const Request& request) {
    Response response;
    if (!Url::IsWeb(request.url)) {
        response.error = "unsupported address (only http and https are allowed)";
        return response;
    }
    // The synchronous fetch does not watch this flag, so it is checked before starting and again
    // after the answer; a cancel in between takes effect only once the fetch returns.
    if (request.cancel && request.cancel->load(std::memory_order_relaxed)) {
        response.error = "aborted";
        return response;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    const bool post = request.method == "POST";
    // The attributes were zeroed by the init call, so copying at most one byte less than the array
    // keeps the name terminated.
    std::strncpy(attr.requestMethod, post ? "POST" : "GET", sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS;
    attr.timeoutMSecs = request.timeoutMs > 0 ? static_cast<unsigned long>(request.timeoutMs) : 0;
    // Declared outside the branch because attr stores only the pointer, and the array must still
    // exist when the fetch starts.
    const char* headers[] = {"Content-Type", request.contentType.c_str(), nullptr};
    if (post) {
        attr.requestData = request.body.data();
        attr.requestDataSize = request.body.size();
        if (!request.contentType.empty()) attr.requestHeaders = headers;
    }
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, request.url.c_str());
    if (!fetch) {
        response.error = "could not start a transfer";
        return response;
    }
    response.status = fetch->status;
    if (fetch->status == 429 || fetch->status == 503) response.retryAfterSeconds = RetryAfter(fetch);
    // The whole answer is already in memory by now; the limit only decides whether it is copied
    // out. An oversized one keeps its status but leaves the body empty.
    if (fetch->numBytes > request.maxBytes) {
        response.error = "the answer is larger than " + std::to_string(request.maxBytes) + " bytes";
    } else if (fetch->status == 0) {
        response.error = fetch->statusText[0] ? std::string(fetch->statusText) : "no answer";
    } else {
        response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        response.ok = fetch->status >= 200 && fetch->status < 300;
        if (!response.ok) response.error = "HTTP " + std::to_string(fetch->status);
    }
    if (request.cancel && request.cancel->load(std::memory_order_relaxed)) {
        // Drops even a complete 200 answer, so a caller that cancelled never sees ok or a partly
        // filled response.
        response = Response{};
        response.error = "aborted";
    }
    // The body and error text were copied into the response, so nothing returned points into the
    // fetch being freed.
    emscripten_fetch_close(fetch);
    return response;
}

#endif  // __EMSCRIPTEN__
