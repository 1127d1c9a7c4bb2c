// The device vibrator behind the engine's vibrator service. The service is looked up on every call
// (not kept), so a replaced service (a test double, a reconnected controller) is always the one used.
#include "audio/Vibration.h"

#include "engine/services/Services.h"

void Vibration::Vibrate() {
    // The device's own default buzz; the service has no argument-less call, so ask for a short one.
    Services::vibrator().Vibrate(kDefaultMilliseconds);
}

void Vibration::Vibrate(int64_t milliseconds) {
    Services::vibrator().Vibrate(milliseconds);
}

void Vibration::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
    // Patterns alternate pause and buzz; the service plays single buzzes, so play the first buzz and
    // ignore the repeat (nothing in the game asks for a pattern).
    (void)repeat;
    if (pattern.size() >= 2) Services::vibrator().Vibrate(pattern[1]);
}

bool Vibration::HasVibrator() {
    return true;
}

bool Vibration::SwitchShown() {
#ifdef __EMSCRIPTEN__
    return Services::vibrator().HasVibrator();
#else
    return true;
#endif
}

void Vibration::Cancel() {
    Services::vibrator().Cancel();
}

bool Vibration::isAndroid() {
    return true;
}
