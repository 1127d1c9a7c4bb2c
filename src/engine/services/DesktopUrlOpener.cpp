// SDL_OpenURL hands the address to the desktop's handler without a shell, after our scheme check.
#include "engine/services/DesktopUrlOpener.h"

#include <SDL.h>

#include "engine/Log.h"
#include "engine/services/Url.h"

bool DesktopUrlOpener::Open(const std::string& url) {
    if (!IsAllowed(url)) {
        Log::Warning("Refused to open an address with scheme \"" + Url::Scheme(url) +
                     "\": only http, https and market addresses are opened.");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("Could not open " + Url::ForLog(url) + ": " + SDL_GetError());
        return false;
    }
    return true;
}
