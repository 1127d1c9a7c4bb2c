// Controller rumble through SDL. The controller stays open once found so each buzz is one call.
#include "engine/services/DesktopVibrator.h"

#include <SDL.h>

#include <algorithm>
#include <limits>

namespace {
constexpr Uint16 kStrength = 0xC000;  // strong enough to feel on a pad for a 9 ms tick
}

DesktopVibrator::~DesktopVibrator() {
    if (controller_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
}

void* DesktopVibrator::Controller() const {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        controller_ = nullptr;  // the subsystem went away and took its controllers with it
        return nullptr;
    }
    auto* pad = static_cast<SDL_GameController*>(controller_);
    if (pad && SDL_GameControllerGetAttached(pad)) return pad;
    if (pad) SDL_GameControllerClose(pad);
    controller_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* found = SDL_GameControllerOpen(i)) {
            controller_ = found;
            break;
        }
    }
    return controller_;
}

void DesktopVibrator::Vibrate(int64_t milliseconds) {
    if (milliseconds <= 0) return;
    auto* pad = static_cast<SDL_GameController*>(Controller());
    if (!pad) return;
    const auto duration =
        static_cast<Uint32>(std::min<int64_t>(milliseconds, std::numeric_limits<Uint32>::max()));
    SDL_GameControllerRumble(pad, kStrength, kStrength, duration);
}

void DesktopVibrator::Cancel() {
    if (auto* pad = static_cast<SDL_GameController*>(Controller())) SDL_GameControllerRumble(pad, 0, 0, 0);
}

bool DesktopVibrator::HasVibrator() const {
    auto* pad = static_cast<SDL_GameController*>(Controller());
    return pad && SDL_GameControllerHasRumble(pad);
}
