// Scene registry and the modes that drive scenes.
#include "scenes/Scenes.h"

#include <cstdio>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "engine/services/Services.h"
#include "engine/services/TestAdNetwork.h"
#include "scenes/AdPicture.h"
#include "scenes/Autoplayer.h"
#include "scenes/BoardScene.h"
#include "scenes/EditorScene.h"
#include "scenes/GameScene.h"
#include "services/ads/BridgeController.h"
#include "shop/ThemeManager.h"
#include "tools/EditorVerdict.h"
#include "tools/LevelEditor.h"

namespace Scenes {

// Comes before the first LoadScene in each mode here that loads a scene: it files the builders
// under their numbers and sets the bridge's key flag, which is static, so it holds before the
// start scene creates its BridgeController.
void RegisterAll(bool developerKeys) {
    Tovrin::Bridge::BridgeController::developerKeys = developerKeys;
    RegisterGameScenes();
    RegisterBoardScene(kBoardScene);
    SceneManager::Register(kEditorScene, EditorScene::kName, &EditorScene::Build);
    SceneManager::Register(EditorScene::kPlayNumber, EditorScene::kPlayName, &EditorScene::BuildPlay);
}

// Passes on its result through EditorScene::openAtStart, a static the editor scene can read later.
// With no arguments it succeeds and leaves that value alone; a repeated --level replaces the
// earlier one.
bool ParseEditorArgs(const std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--level") {
            error = "editor: unknown argument " + args[i] + " (editor takes [--level N])";
            return false;
        }
        // The ++i consumes the value, so the loop does not take it for the next argument. A
        // trailing --level gives an empty string.
        const std::string v = i + 1 < args.size() ? args[++i] : "";
        const LevelEditor::FieldNumber n = LevelEditor::ReadNumber(v);
        // The digit test refuses signs, spaces and trailing letters, such as "+5" or "5x",
        // whatever ReadNumber makes of them. An empty string passes it, so refusing that falls to
        // the tests after it.
        if (v.find_first_not_of("0123456789") != std::string::npos ||
            n.kind != LevelEditor::FieldNumber::Kind::Number || n.value < 1 ||
            n.value > LevelEditor::kMaxLevelNumber) {
            error = "editor: --level needs a level number from 1 to " +
                    std::to_string(LevelEditor::kMaxLevelNumber);
            return false;
        }
        EditorScene::openAtStart = std::to_string(n.value);
    }
    return true;
}

int RunEditor() {
    RegisterAll(false);
    // A headless picture shows the solver's answer: before the last frame, wait for the worker.
    const AppOptions& options = App::options();
    // Needs a frame limit as well as a picture path, because the last frame's index comes from it:
    // 60 frames give 59.
    if (options.headless && options.frames > 0 && !options.screenshot.empty()) {
        auto& hooks = World::Get().frameStartHooks;
        // Put in front of the other frame-start hooks, so the wait is over before they run. It
        // blocks for at most about 200 x 50 ms = 10 seconds, and stops sooner once work is pending
        // or the verdict is no longer Checking.
        hooks.insert(hooks.begin(), [last = options.frames - 1] {
            if (App::frameIndex() != last) return;
            const EditorVerdict* verdict = FindObjectOfType<EditorVerdict>();
            for (int i = 0; i < 200 && verdict && verdict->state() == EditorVerdict::State::Checking &&
                            MainThread::Pending() == 0;
                 ++i)
                MainThread::WaitForWork(std::chrono::milliseconds(50));
        });
    }
    SceneManager::LoadScene(kEditorScene);
    return App::Run();
}

void ShowSymbols() {
    ThemeManager::ShowSymbolsForPictures();
}

int RunBoardPicture(const std::string& levelFile, int giver, int receiver, float atSeconds,
                    const std::string& screenshotPath) {
    if (screenshotPath.empty()) {
        return 2;
    }
    // The leading :: picks the global function. Without it this would call itself without end, as
    // name and parameters are the same.
    return ::RunBoardPicture(levelFile, giver, receiver, atSeconds, screenshotPath);
}

int RunAutoplay(int levels, bool developerKeys, bool daily, int replayLevel) {
    RegisterAll(developerKeys);
    Autoplayer* player = nullptr;
    {
        BuildScope scope;
        auto* obj = GameObject::Create("Autoplayer");
        // Created before the start scene loads, so it has to outlive that load and the later scene
        // switches.
        GameObject::DontDestroyOnLoad(obj);
        player = obj->AddComponent<Autoplayer>();
        player->levelsToPlay = levels;
        player->playDaily = daily;
        player->replayLevel = replayLevel;
        player->screenshotPath = App::options().screenshot;
    }
    // The object may be destroyed while App::Run is going; the handle then tests false, where the
    // raw pointer would dangle.
    Handle<Autoplayer> handle(player);
    // Adverts fill at once and close themselves, so nothing waits for a player; the environment may
    // still ask for something else.
    Services::SetAdNetwork(std::make_unique<TestAdNetwork>(
        TestAdNetwork::Settings::FromEnvironment(TestAdNetwork::Settings::Instant())));
    // Headless autoplay only needs the game's logic: skip drawing unless a picture was asked for.
    if (App::options().headless && App::options().screenshot.empty()) World::Get().drawPhase = [] {};
    SceneManager::LoadScene(kStartScene);
    const int loopCode = App::Run();
    if (!handle) return 1;
    // The loop can end before the player is done, for example 3 of 5 levels in; that counts as
    // failure even when the loop's own code is 0.
    if (!handle->finished()) {
        std::printf("autoplay stopped after %d of %d levels\n", handle->played(), levels);
        return 1;
    }
    // A loop error takes precedence over the player's own result.
    return loopCode != 0 ? loopCode : handle->exitCode();
}

// Returns 2 for bad arguments, before anything is registered or created, 1 when the picture failed
// or its object is gone, and otherwise the loop's code.
int RunAdPicture(const std::string& kind, float atSeconds, const std::string& screenshotPath) {
    if (kind != "interstitial" && kind != "rewarded" && kind != "banner") {
        std::fprintf(stderr, "decant: ad-picture takes one of: interstitial, rewarded, banner\n");
        return 2;
    }
    if (screenshotPath.empty()) {
        std::fprintf(stderr, "decant: ad-picture needs --screenshot PATH\n");
        return 2;
    }
    RegisterAll(false);
    AdPicture* picture = nullptr;
    {
        BuildScope scope;
        auto* obj = GameObject::Create("AdPicture");
        GameObject::DontDestroyOnLoad(obj);
        picture = obj->AddComponent<AdPicture>();
        picture->kind = kind;
        picture->atSeconds = atSeconds;
        picture->screenshotPath = screenshotPath;
    }
    Handle<AdPicture> handle(picture);
    SceneManager::LoadScene(kStartScene);
    const int loopCode = App::Run();
    // The handle is tested first, so failed() is not called on a destroyed object.
    if (!handle || handle->failed()) return 1;
    return loopCode;
}

}  // namespace Scenes
