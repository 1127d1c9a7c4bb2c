// Scene 1, the game scene: the board, the play controller and everything around it, wired together.
// RegisterGameScenes registers it together with the start scene.
#pragma once

class GameScene {
public:
    static constexpr int kNumber = 1;
    static constexpr const char* kName = "game";
    // The scene builder (registered by RegisterGameScenes).
    static void Build();
};

// Registers scene 0 (start) and scene 1 (game).
void RegisterGameScenes();
