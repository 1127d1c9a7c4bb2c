// Blocking HTTP(S) requests, for the service workers (configuration fetch, downloads, analytics
// upload): libcurl in a module loaded by the first request (HttpModule.h), the page's fetch in the
// browser. Never call it on the main thread. Only http and https, also across redirects.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

class Http {
public:
    struct Request {
        std::string method = "GET";  // "GET" or "POST"
        std::string url;
        std::string body;         // POST only
        std::string contentType;  // POST only
        long connectTimeoutMs = 10000;
        long timeoutMs = 30000;                     // whole transfer; 0 means none
        size_t maxBytes = size_t(256) << 20;        // a longer answer fails rather than filling memory
        const std::atomic<bool>* cancel = nullptr;  // set from another thread to abort the transfer
    };

    struct Response {
        bool ok = false;  // transfer finished with a 2xx status
        long status = 0;  // HTTP status, 0 when none arrived
        std::string body;
        std::string error;            // empty when ok
        long retryAfterSeconds = -1;  // the server's Retry-After, -1 when it sent none
    };

    static Response Perform(const Request& request);

    // Tests (desktop): look for the network module only in `folders` from the next request on (empty:
    // where the game looks). A module opened before stays mapped.
    static void LookForModuleIn(std::vector<std::string> folders);
};
