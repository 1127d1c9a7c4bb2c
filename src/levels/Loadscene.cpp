// The start scene's loading screen: the game scene is built in the background and held until it is
// ready and the loading screen has been up for at least a second, so the start never flickers past.
#include "levels/Loadscene.h"

#include "engine/SceneManager.h"
#include "engine/Time.h"

namespace {
constexpr int kGameScene = 1;
}  // namespace

void Loadscene::Start() {
    LoadLevel(kGameScene);
}

void Loadscene::LoadLevel(int scene) {
    StartCoroutine(LoadAsyncGame(scene));
}

Routine Loadscene::LoadAsyncGame(int scene) {
    float timer = 0;
    const float minLoadTime = 1.0f;
    auto operation = SceneManager::LoadSceneAsync(scene);
    operation->allowSceneActivation = false;
    while (!operation->isDone) {
        const float progress = operation->progress;
        timer += Time::deltaTime;
        if (progress >= 0.9f && timer > minLoadTime) operation->allowSceneActivation = true;
        co_await NextFrame();
    }
}
