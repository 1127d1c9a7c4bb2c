// Scene 0, the start scene: the loading screen while the game scene is made in the background, and
// the services object that lives for the rest of the run.
#pragma once

class StartScene {
public:
    static constexpr int kNumber = 0;
    static constexpr const char* kName = "start";
    // The scene builder (registered by RegisterGameScenes).
    static void Build();
    // Starts making the start screen's pictures (the chosen background, the logo) and the music on
    // workers, so they are ready by the time the window is: call once preferences are open, before the
    // window opens. Build waits for what is still being made.
    static void PrepareArt();
    // Pillarboxes the portrait reference design on a screen squarer than 3:4 (both scenes call it
    // before laying anything out).
    static void FitScreen();
};
