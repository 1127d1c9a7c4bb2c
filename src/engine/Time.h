// The frame clock. Always seconds, never frame counts. Either real (paced to the target rate) or
// fixed (each frame exactly 1/60 s, as fast as the machine runs) for tests, headless runs and tools.
#pragma once

class Time {
public:
    static inline float deltaTime = 0;          // scaled by timeScale, capped
    static inline float unscaledDeltaTime = 0;  // capped at maximumDeltaTime
    static inline double time = 0;              // scaled time since start
    static inline double unscaledTime = 0;
    static inline float timeScale = 1;
    static inline float fixedDeltaTime = 1.0f / 60.0f;
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline int frameCount = 0;
    static inline int targetFrameRate = 60;
    static inline bool fixedClock = false;

    // Starts a frame of `realDelta` seconds (ignored on the fixed clock).
    static void BeginFrame(double realDelta);
    static void Reset();
};
