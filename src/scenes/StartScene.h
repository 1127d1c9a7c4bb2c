// Scene 0, the start scene: the loading screen while the game scene is made in the background, and
// the services object that lives for the rest of the run.
#pragma once

class StartScene {
public:
    static constexpr int kNumber = 0;
    static constexpr const char* kName = "start";
    // The scene builder (registered by RegisterGameScenes).
    static void Build();
};
