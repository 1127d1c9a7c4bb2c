// Scene 1, the game scene: the board, the play controller and everything around it, wired together.
// RegisterGameScenes registers it together with the start scene.
#pragma once
#include <string>

#include "engine/SceneManager.h"

class GameScene {
public:
    static constexpr int kNumber = 1;
    static constexpr const char* kName = "game";
    // The scene builder (registered by RegisterGameScenes).
    static void Build();
    // The pictures and sounds a background load makes on a worker while the start screen shows.
    static SceneManager::Preparer Prepare();
    // For pictures: the panel opened once the level library has loaded ("shop", "backgrounds",
    // "settings", "unlock"); empty for none. False when `name` is none of them.
    static bool SetOpenAtStart(const std::string& name);
};

// Registers scene 0 (start) and scene 1 (game).
void RegisterGameScenes();
