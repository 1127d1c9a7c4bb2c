// The allowed-address rule shared by every opener.
#include "engine/services/UrlOpener.h"

#include "engine/services/Url.h"

// Holds http and https to Url::IsWeb, which also wants a host, while market needs just something
// after its colon: "market:" fails, "market:x" passes.
bool UrlOpener::IsAllowed(const std::string& url) {
    const std::string scheme = Url::Scheme(url);
    if (scheme == "http" || scheme == "https") return Url::IsWeb(url);
    if (scheme != "market") return false;
    if (url.size() <= scheme.size() + 1) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}
