// Whether the desktop has an application registered for an address scheme ("market", "https"), as the
// freedesktop lists say (mimeapps.list and mimeinfo.cache in the XDG folders). Unsure means no.
#pragma once
#include <string>

class SchemeHandlers {
public:
    static bool HasHandler(const std::string& scheme);
};
