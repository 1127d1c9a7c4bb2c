// Scene registry and the modes that drive scenes.
#include "scenes/Scenes.h"

#include <cstdio>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "scenes/PlaceholderScene.h"

namespace Scenes {

void RegisterAll(bool developerKeys) {
    (void)developerKeys;
    SceneManager::Register(kPlaceholderScene, "placeholder", &BuildPlaceholderScene);
    SceneManager::Register(kStartScene, "start", &BuildPlaceholderScene);
}

int RunBoardPicture(const std::string& levelFile, int giver, int receiver, float atSeconds,
                    const std::string& screenshotPath) {
    (void)levelFile, (void)giver, (void)receiver, (void)atSeconds, (void)screenshotPath;
    std::fprintf(stderr, "decant: the board picture is not available yet\n");
    return 1;
}

int RunAutoplay(int levels, bool developerKeys) {
    (void)levels, (void)developerKeys;
    std::fprintf(stderr, "decant: autoplay is not available yet\n");
    return 1;
}

}  // namespace Scenes
