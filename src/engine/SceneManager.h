// Scene registry and switching. A scene is a builder function; loading one destroys the current scene's
// objects (not the persistent ones) and builds the new one. Background loads build the scene held back
// (progress 0.9) and activate it when allowed; a scene may first prepare its slow, pure work (pictures,
// sounds) on a worker while the current scene keeps running.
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
    // Work a background load may do off the main thread before the builder runs. It is asked for on the
    // main thread when the load starts, and what it returns runs on a worker: it must touch no objects.
    using Preparer = std::function<std::function<void()>()>;

    static void Register(int scene, std::string name, std::function<void()> builder, Preparer prepare = {});
    static bool Exists(int scene);
    // Switches at the end of the current frame (at once when no frame, builder or hook is running). Asked
    // for again before then, the latest scene wins; a background load under way is dropped.
    static void LoadScene(int scene);
    // Starts a background load. The scene's preparation runs on a worker first; on the real clock the
    // current scene keeps its frames meanwhile, and the held scene is built on the first frame end after
    // it finished. On the fixed clock the first frame end waits for it, so frame counts stay the same on
    // every machine.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int scene);
    static int activeScene();
    static std::string sceneName(int scene);
    static void ClearRegistry();
};
