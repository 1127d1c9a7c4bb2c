// Test harness for scene tests: a clean world on the fixed clock with in-memory preferences, a seeded
// random source and captured log lines; steps frames or seconds and presses through the real input
// path (pointer queue -> UI first -> world colliders), exactly as a player's tap arrives.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

class SceneHarness {
public:
    struct Options {
        int screenWidth = 1080;
        int screenHeight = 1920;
        unsigned long long seed = 1;
        bool draw = false;  // build a draw list every frame (slower; for drawing tests)
    };
    SceneHarness();
    explicit SceneHarness(const Options& options);
    ~SceneHarness();
    SceneHarness(const SceneHarness&) = delete;
    SceneHarness& operator=(const SceneHarness&) = delete;

    // Builds objects inside a build scope (wiring before Awake), as a scene builder does.
    void Build(const std::function<void()>& builder);
    // Loads a registered scene now.
    void LoadScene(int scene);

    void Frames(int n);
    // Steps whole frames covering `seconds` of unscaled time (rounded up).
    void Seconds(float seconds);
    // Steps until `done` holds or `maxSeconds` of frames passed; returns whether it held.
    bool StepUntil(const std::function<bool()>& done, float maxSeconds);
    // Loads the start scene and steps until the game scene has read the library and laid out the
    // stored level's tubes; false when that takes longer than `maxSeconds` of game time.
    bool StartGame(float maxSeconds = 10.0f);

    // Press and release (the release one frame later) at a screen point in logical pixels.
    void TapScreen(Vec2 screenPx);
    // Same at a world point, converted through the main camera.
    void TapWorld(Vec2 world);
    // Press and release within one frame (the fastest possible tap).
    void QuickTapScreen(Vec2 screenPx);
    void PressKey(int key);

    static Vec2 WorldToScreen(Vec2 world);

    const std::vector<std::string>& LogLines() const;
    bool Logged(const std::string& fragment) const;
    int CountLogged(const std::string& fragment) const;
    void ClearLog();

private:
    Options options_;
};
