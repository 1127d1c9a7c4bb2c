// Desktop address opener through SDL_OpenURL.
#pragma once
#include "engine/services/UrlOpener.h"

class DesktopUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url) override;
};
