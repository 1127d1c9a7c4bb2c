// Hands buzzes to the page's decantVibrate (web/shell.html), which calls navigator.vibrate only where
// the browser allows it, so a refused call never reaches the console.
#include "engine/services/WebVibrator.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

void WebVibrator::Vibrate(int64_t milliseconds) {
#ifdef __EMSCRIPTEN__
    const int ms = static_cast<int>(std::clamp<int64_t>(milliseconds, 0, 5000));
    EM_ASM(
        {
            if (typeof decantVibrate == 'function') decantVibrate($0);
        },
        ms);
#else
    (void)milliseconds;
#endif
}

void WebVibrator::Cancel() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (typeof decantVibrate == 'function') decantVibrate(0);
    });
#endif
}

bool WebVibrator::HasVibrator() const {
#ifdef __EMSCRIPTEN__
    return EM_ASM_INT({ return typeof decantCanVibrate == 'function' && decantCanVibrate() ? 1 : 0; }) != 0;
#else
    return false;
#endif
}
