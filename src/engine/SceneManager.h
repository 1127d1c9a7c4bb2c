// Scene registry and switching. A scene is a builder function; loading one destroys the current scene's
// objects (not the persistent ones) and builds the new one. Background loads build the scene held back
// (progress 0.9) and activate it when allowed.
#pragma once
#include <functional>
#include <memory>
#include <string>

struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
};

class SceneManager {
public:
    static void Register(int scene, std::string name, std::function<void()> builder);
    static bool Exists(int scene);
    // Switches at the end of the current frame (at once when no frame, builder or hook is running). Asked
    // for again before then, the latest scene wins; a background load under way is dropped.
    static void LoadScene(int scene);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int scene);
    static int activeScene();
    static std::string sceneName(int scene);
    static void ClearRegistry();
};
