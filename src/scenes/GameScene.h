// Scene 1, the game scene: the board, the play controller and everything around it, wired together.
// RegisterGameScenes registers it together with the start scene.
#pragma once
#include "engine/SceneManager.h"

class GameScene {
public:
    static constexpr int kNumber = 1;
    static constexpr const char* kName = "game";
    // The scene builder (registered by RegisterGameScenes).
    static void Build();
    // The pictures and sounds a background load makes on a worker while the start screen shows.
    static SceneManager::Preparer Prepare();
};

// Registers scene 0 (start) and scene 1 (game).
void RegisterGameScenes();
