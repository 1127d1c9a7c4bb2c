// Scene switching on top of the World's build scopes and held-scene holder. Of a switch and a background
// load asked for close together, the later one wins.
#include "engine/SceneManager.h"

#include <map>

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/services/WorkerPool.h"

namespace {
struct Entry {
    std::string name;
    std::function<void()> builder;
    SceneManager::Preparer prepare;
};
std::map<int, Entry>& Registry() {
    static std::map<int, Entry> r;
    return r;
}
int g_active = -1;
// A switch waits for the end of the frame; asked for again meanwhile, the latest request wins and the
// scenes in between are never built.
int g_requested = -1;
bool g_switchQueued = false;

struct PendingAsync {
    int scene = -1;
    std::shared_ptr<AsyncOperation> op;
    WorkerPool::Task<bool> prepared;  // the scene's preparation on the pool, while it runs
    bool built = false;
};
PendingAsync g_async;

void BuildNow(int scene) {
    auto it = Registry().find(scene);
    if (it == Registry().end() || !it->second.builder) return;  // the registry was cleared meanwhile
    World& world = World::Get();
    // The teardown runs inside the new scene's build scope: a switch that a dying object's hook asks
    // for waits behind this one instead of building into the middle of it.
    BuildScope scope;
    world.DestroySceneObjects();
    g_active = scene;
    Renderer::SceneChanged();
    it->second.builder();
}

void SwitchToRequested() {
    if (!g_switchQueued) return;
    g_switchQueued = false;
    BuildNow(g_requested);
}

// Checked at the end of every frame while a background load is under way.
void PumpAsync() {
    if (!g_async.op) return;
    World& world = World::Get();
    if (!g_async.built) {
        if (g_async.prepared.valid()) {
            if (!Time::fixedClock && !g_async.prepared.ready()) return;
            try {
                // On the fixed clock, made here when the pool has not got to it yet.
                g_async.prepared.Get();
            } catch (const std::exception& e) {
                // The builder makes whatever the preparation did not.
                Log::Warning("Preparing scene " + std::to_string(g_async.scene) + " failed (" + e.what() +
                             ").");
            }
        }
        world.buildingHeldScene = true;
        {
            BuildScope scope;
            Registry()[g_async.scene].builder();
        }
        world.buildingHeldScene = false;
        g_async.built = true;
        g_async.op->progress = 0.9f;
    } else if (g_async.op->allowSceneActivation) {
        world.DestroySceneObjects();
        g_active = g_async.scene;
        world.ActivateHeldScene();
        Renderer::SceneChanged();
        g_async.op->progress = 1.0f;
        g_async.op->isDone = true;
        g_async = {};
    }
}

void EnsurePump() {
    World& world = World::Get();
    for (auto& hook : world.frameEndHooks)
        if (auto* fn = hook.target<void (*)()>(); fn && *fn == &PumpAsync) return;
    world.frameEndHooks.push_back(&PumpAsync);
}
}  // namespace

void SceneManager::Register(int scene, std::string name, std::function<void()> builder, Preparer prepare) {
    Registry()[scene] = {std::move(name), std::move(builder), std::move(prepare)};
}

bool SceneManager::Exists(int scene) {
    return Registry().count(scene) > 0;
}

void SceneManager::LoadScene(int scene) {
    if (!Exists(scene)) {
        Log::Error("Scene " + std::to_string(scene) + " is not registered; register it before loading it.");
        return;
    }
    // A later switch replaces a background load still under way: its held scene is thrown away
    // unactivated and its operation ends, so nobody waits on it forever.
    if (g_async.op) {
        Log::Warning("The background load of scene " + std::to_string(g_async.scene) +
                     " was dropped for the switch to scene " + std::to_string(scene) + ".");
        World::Get().DiscardHeldScene();
        g_async.op->isDone = true;
        g_async = {};
    }
    g_requested = scene;
    if (g_switchQueued) return;
    g_switchQueued = true;
    World::Get().AtEndOfFrame(&SwitchToRequested);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int scene) {
    auto op = std::make_shared<AsyncOperation>();
    if (!Exists(scene)) {
        Log::Error("Scene " + std::to_string(scene) + " is not registered; register it before loading it.");
        op->isDone = true;
        return op;
    }
    if (g_async.op) {
        Log::Warning("A scene is already loading in the background; the new request waits for nothing.");
        return g_async.op;
    }
    g_async.scene = scene;
    g_async.op = op;
    if (const Preparer& prepare = Registry()[scene].prepare)
        if (std::function<void()> work = prepare())
            g_async.prepared = WorkerPool::Shared().Start<bool>(
                [work = std::move(work)] {
                    work();
                    return true;
                },
                WorkerPool::Priority::High);
    EnsurePump();
    if (!World::Get().inFrame()) PumpAsync();
    return op;
}

int SceneManager::activeScene() {
    return g_active;
}

std::string SceneManager::sceneName(int scene) {
    return Exists(scene) ? Registry()[scene].name : "";
}

void SceneManager::ClearRegistry() {
    Registry().clear();
    g_active = -1;
    g_requested = -1;
    g_switchQueued = false;
    g_async = {};
}
