// The World owns the scene tree and runs the frame:
//   frame-start hooks -> input -> Start/Update -> routines -> delayed calls -> tweens -> LateUpdate
//   -> draw -> end of frame (deferred destruction, scene switches).
// Every walk iterates a stable list, so code may create, activate, reparent and destroy objects mid-frame.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

class World {
public:
    static World& Get();

    // One frame. `realDelta` is the real time since the last frame (ignored on the fixed clock).
    void Step(double realDelta = 1.0 / 60.0);
    // Steps `frames` frames of the fixed clock (tests and tools).
    void StepFrames(int frames);
    bool inFrame() const { return inFrame_; }

    // Hooks wired by the app: platform queues, input delivery and drawing.
    std::vector<std::function<void()>> frameStartHooks;
    std::function<void()> inputPhase;
    std::function<void()> drawPhase;
    // Run once at the end of every frame, after deferred destruction and queued work.
    std::vector<std::function<void()>> frameEndHooks;
    // Runs once at the end of the current frame. Outside a frame it runs at once, or, asked for from a
    // build scope or lifecycle hook, once that has returned. Destruction waits the same way.
    void AtEndOfFrame(std::function<void()> fn);

    const std::vector<GameObject*>& roots() const { return roots_; }

    template <class T>
    T* FindObjectOfType() const {
        for (auto* root : roots_)
            if (auto* t = root->GetComponentInChildren<T>(false)) return t;
        return nullptr;
    }

    // Everything created while a build scope is open is wired first and activated (Awake, OnEnable)
    // when the outermost scope closes, so builders can set fields before Awake reads them.
    void BeginBuild();
    void EndBuild();
    bool building() const { return buildDepth_ > 0; }

    // Destroys every object that does not persist (a scene switch), at once.
    void DestroySceneObjects();
    // Destroys everything, persistent objects included, and clears all queues (tests, shutdown).
    void Reset();

    // Objects built for a scene that loads in the background live under this inactive holder.
    GameObject* heldSceneRoot();
    void ActivateHeldScene();
    // Throws a held-back scene away unactivated (a later switch replaced it).
    void DiscardHeldScene();
    bool buildingHeldScene = false;

    size_t routineCount() const;
    size_t componentCount() const { return components_.size(); }

private:
    friend class GameObject;
    friend class Component;
    friend struct RoutineWait;
    World() = default;

    // Held while engine code calls into components outside a frame: destruction and queued work asked
    // for meanwhile wait until the outermost hook has returned, so nothing is freed under a running hook
    // or under a walk of the tree that called it.
    struct CallbackGuard {
        explicit CallbackGuard(World& w) : world(w) { ++world.callbackDepth_; }
        ~CallbackGuard() {
            --world.callbackDepth_;
            world.FlushIfIdle();
        }
        CallbackGuard(const CallbackGuard&) = delete;
        CallbackGuard& operator=(const CallbackGuard&) = delete;
        World& world;
    };

    struct RoutineEntry {
        Handle<Component> owner;
        const Component* ownerRaw = nullptr;  // for matching only, never dereferenced
        Routine::Handle frame;
        RoutineId id = 0;
        bool running = false;
        bool stopped = false;
    };
    struct DelayedCall {
        Handle<Component> owner;
        const Component* ownerRaw;  // for matching only, never dereferenced
        std::function<void()> fn;
        double remaining;
        int frameQueued;
    };

    void RegisterRoot(GameObject* obj);
    void UnregisterRoot(GameObject* obj);
    void RegisterComponent(Component* c);
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);
    void MarkDestroyed(GameObject* obj);
    void RequestDestroy(GameObject* obj);
    void DestroyNow(GameObject* obj);
    void TearDown(Component* c);
    // Destroys everything queued, including what the hooks of those objects queue meanwhile.
    void DrainDestroyQueue();
    void RunEndOfFrame();
    void FlushDestroyed();
    // Outside a frame, destruction happens as soon as no build scope or hook is running.
    void FlushIfIdle();
    void StepRoutines();
    void StepDelayedCalls();
    bool ResumeEntry(size_t index);
    RoutineId StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component* owner);
    void AddDelayedCall(Component* owner, std::function<void()> fn, double seconds);
    void CancelDelayedCalls(const Component* owner);

    std::vector<GameObject*> roots_;
    std::vector<Handle<Component>> components_;
    // Handles: an Awake may destroy objects whose components are still waiting here.
    std::vector<Handle<Component>> pendingActivation_;
    // Where each open outermost build scope's own entries begin in pendingActivation_: a template
    // instantiated from an Awake activates its own objects, not the rest of the scene being activated.
    std::vector<size_t> buildMarks_;
    std::vector<RoutineEntry> routines_;
    std::vector<DelayedCall> delayed_;
    // Entries are nulled when an object goes with an ancestor destroyed before its own turn.
    std::vector<GameObject*> destroyQueue_;
    std::vector<std::function<void()>> endOfFrame_;
    GameObject* heldRoot_ = nullptr;
    RoutineId nextRoutineId_ = 1;
    int buildDepth_ = 0;
    int callbackDepth_ = 0;
    bool flushing_ = false;
    bool draining_ = false;
    bool inFrame_ = false;
};

// RAII build scope (see World::BeginBuild).
struct BuildScope {
    BuildScope() { World::Get().BeginBuild(); }
    ~BuildScope() { World::Get().EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

// A template ("prefab"): a builder that makes a fresh subtree under a parent and returns its main component.
template <class T>
struct Prefab {
    std::function<T*(GameObject* parent)> builder;
    T* Instantiate(GameObject* parent) const {
        BuildScope scope;
        return builder ? builder(parent) : nullptr;
    }
};

template <class T>
T* FindObjectOfType() {
    return World::Get().FindObjectOfType<T>();
}
