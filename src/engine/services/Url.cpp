// Address checks shared by the opener, the downloader and the HTTP clients.
#include "engine/services/Url.h"

#include <cctype>

namespace {
// Judges an address by its characters alone, without decoding it or looking anything up. IsWeb and
// ForLog both start from Scheme, and its length plus one, for the colon, is where they read on.
// Bytes are tested as unsigned, so those from 0x80 up do not count as control characters.
bool HasControlOrSpace(const std::string& s) {
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7f) return true;
    return false;
}
}  // namespace

std::string Url::Scheme(const std::string& url) {
    // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    std::string scheme;
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ':') return scheme;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    // No colon was met, so plain text such as "localhost" has no scheme.
    return {};
}

bool Url::IsWeb(const std::string& url) {
    const std::string scheme = Scheme(url);
    if (scheme != "http" && scheme != "https") return false;
    if (HasControlOrSpace(url)) return false;
    const size_t rest = scheme.size() + 1;
    if (url.compare(rest, 2, "//") != 0) return false;
    const size_t hostStart = rest + 2;
    return hostStart < url.size() && url[hostStart] != '/' && url[hostStart] != '?' && url[hostStart] != '#';
}

std::string Url::ForLog(const std::string& url) {
    if (url.empty()) return "(no address)";
    const std::string scheme = Scheme(url);
    if (scheme.empty()) return "(address without scheme)";
    size_t start = scheme.size() + 1;
    if (url.compare(start, 2, "//") != 0) return scheme + ":";
    start += 2;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    return scheme + "://" + authority;
}
