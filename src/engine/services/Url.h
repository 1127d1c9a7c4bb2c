// Small checks on addresses handed to the platform services: the scheme, and a form safe to log
// (scheme and host only, so tokens in paths, queries or user parts never reach the log).
#pragma once
#include <string>

class Url {
public:
    // The scheme in lower case ("https" for "HTTPS://x"), or empty when the text has none.
    static std::string Scheme(const std::string& url);
    // An http or https address with a host, free of spaces and control characters.
    static bool IsWeb(const std::string& url);
    // "scheme://host[:port]" for the log; "(no address)" for an empty one.
    static std::string ForLog(const std::string& url);
};
