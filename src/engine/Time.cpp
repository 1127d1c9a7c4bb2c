// Frame clock bookkeeping.
#include "engine/Time.h"

#include <algorithm>

// Clamps each step to between 0 and maximumDeltaTime before scaling it, so with the default cap a
// one-second stall advances unscaledTime by a third of a second.
void Time::BeginFrame(double realDelta) {
    const double step = fixedClock ? 1.0 / 60.0 : realDelta;
    unscaledDeltaTime = static_cast<float>(std::clamp(step, 0.0, static_cast<double>(maximumDeltaTime)));
    deltaTime = unscaledDeltaTime * timeScale;
    unscaledTime += unscaledDeltaTime;
    time += deltaTime;
    ++frameCount;
}

void Time::Reset() {
    deltaTime = unscaledDeltaTime = 0;
    time = unscaledTime = 0;
    timeScale = 1;
    fixedDeltaTime = 1.0f / 60.0f;
    frameCount = 0;
}
