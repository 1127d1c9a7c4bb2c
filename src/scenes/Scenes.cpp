// Scene registry and the modes that drive scenes.
#include "scenes/Scenes.h"

#include <cstdio>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "scenes/Autoplayer.h"
#include "scenes/BoardScene.h"
#include "scenes/GameScene.h"
#include "services/ads/BridgeController.h"

namespace Scenes {

void RegisterAll(bool developerKeys) {
    Tovrin::Bridge::BridgeController::developerKeys = developerKeys;
    RegisterGameScenes();
    RegisterBoardScene(kBoardScene);
}

int RunBoardPicture(const std::string& levelFile, int giver, int receiver, float atSeconds,
                    const std::string& screenshotPath) {
    if (screenshotPath.empty()) {
        std::fprintf(stderr, "decant: --board needs --screenshot PATH\n");
        return 2;
    }
    return ::RunBoardPicture(levelFile, giver, receiver, atSeconds, screenshotPath);
}

int RunAutoplay(int levels, bool developerKeys) {
    RegisterAll(developerKeys);
    Autoplayer* player = nullptr;
    {
        BuildScope scope;
        auto* obj = GameObject::Create("Autoplayer");
        GameObject::DontDestroyOnLoad(obj);
        player = obj->AddComponent<Autoplayer>();
        player->levelsToPlay = levels;
        player->screenshotPath = App::options().screenshot;
    }
    Handle<Autoplayer> handle(player);
    // Headless autoplay only needs the game's logic: skip drawing unless a picture was asked for.
    if (App::options().headless && App::options().screenshot.empty()) World::Get().drawPhase = [] {};
    SceneManager::LoadScene(kStartScene);
    const int loopCode = App::Run();
    if (!handle) return 1;
    if (!handle->finished()) {
        std::printf("autoplay stopped after %d of %d levels\n", handle->played(), levels);
        return 1;
    }
    return loopCode != 0 ? loopCode : handle->exitCode();
}

}  // namespace Scenes
