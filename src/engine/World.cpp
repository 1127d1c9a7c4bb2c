// The frame loop and object bookkeeping.
#include "engine/World.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Tween.h"

World& World::Get() {
    static World world;
    return world;
}

// ---- frame -------------------------------------------------------------------------------

void World::Step(double realDelta) {
    inFrame_ = true;
    Time::BeginFrame(realDelta);
    for (size_t i = 0; i < frameStartHooks.size(); ++i) frameStartHooks[i]();
    if (inputPhase) inputPhase();

    // Start, then Update, over the components registered when the phase began.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i].get();
        if (c && !c->started_ && c->isActiveAndEnabled() && c->awoken_) {
            c->started_ = true;
            c->Start();
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i].get();
        if (c && c->started_ && c->isActiveAndEnabled()) c->Update();
    }
    StepRoutines();
    StepDelayedCalls();
    Tween::StepAll();
    const size_t m = components_.size();
    for (size_t i = 0; i < m; ++i) {
        Component* c = components_[i].get();
        if (c && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    }
    if (drawPhase) drawPhase();
    RunEndOfFrame();
    inFrame_ = false;
}

void World::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step(1.0 / 60.0);
}

void World::AtEndOfFrame(std::function<void()> fn) {
    // Outside a frame the work runs at once, unless a builder or hook is running: a scene switch asked
    // for from an Awake must not tear down the scene around that Awake.
    if (!inFrame_ && buildDepth_ == 0 && callbackDepth_ == 0 && !flushing_) {
        fn();
        return;
    }
    endOfFrame_.push_back(std::move(fn));
}

void World::RunEndOfFrame() {
    FlushDestroyed();
    for (size_t i = 0; i < frameEndHooks.size(); ++i) frameEndHooks[i]();
    FlushDestroyed();
    // Compact the component list now that nothing iterates it.
    components_.erase(
        std::remove_if(components_.begin(), components_.end(), [](const Handle<Component>& h) { return !h; }),
        components_.end());
}

void World::FlushDestroyed() {
    if (flushing_) return;  // re-entered from a hook: the passes below pick the new work up
    flushing_ = true;
    // Destruction first, then queued work (scene switches), which may queue more destruction.
    for (int pass = 0; pass < 8; ++pass) {
        DrainDestroyQueue();
        std::vector<std::function<void()>> work;
        work.swap(endOfFrame_);
        for (auto& fn : work) fn();
        if (destroyQueue_.empty() && endOfFrame_.empty()) break;
    }
    flushing_ = false;
}

// ---- objects ------------------------------------------------------------------------------

void World::RegisterRoot(GameObject* obj) {
    roots_.push_back(obj);
}

void World::UnregisterRoot(GameObject* obj) {
    auto it = std::find(roots_.begin(), roots_.end(), obj);
    if (it != roots_.end()) roots_.erase(it);
}

void World::RegisterComponent(Component* c) {
    // A component added to an object already on its way out goes with it, unwoken.
    if (!c->gameObject_->alive()) c->destroyRequested_ = true;
    components_.push_back(Handle<Component>(c));
}

void World::ActivateComponent(Component* c) {
    CallbackGuard guard(*this);  // a hook that destroys its own object must not free it under our feet
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (c->alive() && c->enabled_ && !c->enableNotified_ && c->gameObject_->activeInHierarchy()) {
        c->enableNotified_ = true;
        c->OnEnable();
    }
}

void World::FlushIfIdle() {
    if (inFrame_ || buildDepth_ > 0 || callbackDepth_ > 0 || flushing_) return;
    if (!destroyQueue_.empty() || !endOfFrame_.empty()) FlushDestroyed();
}

void World::DeactivateComponent(Component* c) {
    StopRoutinesOf(c);
    if (c->enableNotified_) {
        CallbackGuard guard(*this);
        c->enableNotified_ = false;
        c->OnDisable();
    }
}

void World::BeginBuild() {
    if (buildDepth_++ == 0) buildMarks_.push_back(pendingActivation_.size());
}

void World::EndBuild() {
    if (buildDepth_ <= 0) return;
    if (--buildDepth_ > 0) return;
    const size_t mark = buildMarks_.empty() ? 0 : buildMarks_.back();
    if (!buildMarks_.empty()) buildMarks_.pop_back();
    CallbackGuard guard(*this);  // nothing is freed until every entry of this scope had its turn
    // Entries before `mark` belong to an activation further up the stack (an Awake that instantiated a
    // template): they wait for their own turn there.
    for (size_t i = mark; i < pendingActivation_.size(); ++i) {
        Component* c = pendingActivation_[i].get();
        if (c && c->gameObject_->activeInHierarchy()) ActivateComponent(c);
    }
    if (pendingActivation_.size() > mark) pendingActivation_.resize(mark);
}

void World::MarkDestroyed(GameObject* obj) {
    // Deactivation callbacks run now, while handles still resolve; then the subtree is marked dead.
    // Callers hold a CallbackGuard, so what those callbacks destroy waits for the caller.
    if (obj->activeInHierarchy()) {
        obj->activeSelf_ = false;
        obj->NotifyActivation(false);
    }
    std::vector<GameObject*> stack{obj};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroyRequested_ = true;
        for (auto& c : o->components_) c->destroyRequested_ = true;
        for (auto* child : o->children_) stack.push_back(child);
    }
    // A doomed subtree stays inert even if a parent above it is activated before the end of the frame.
    obj->activeSelf_ = false;
}

void World::RequestDestroy(GameObject* obj) {
    if (!obj->alive()) return;
    CallbackGuard guard(*this);
    MarkDestroyed(obj);
    obj->queued_ = true;
    destroyQueue_.push_back(obj);
}

void World::DrainDestroyQueue() {
    if (draining_) return;  // a hook during the drain: the loop below picks its entries up
    draining_ = true;
    ++callbackDepth_;
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        GameObject* obj = destroyQueue_[i];
        if (!obj) continue;
        destroyQueue_[i] = nullptr;
        obj->queued_ = false;
        DestroyNow(obj);
    }
    destroyQueue_.clear();
    --callbackDepth_;
    draining_ = false;
}

void World::TearDown(Component* c) {
    c->tornDown_ = true;
    StopRoutinesOf(c);
    CancelDelayedCalls(c);
    if (c->enableNotified_) {
        c->enableNotified_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
}

void World::DestroyNow(GameObject* obj) {
    // Children first, then the object itself. The hooks may hang more under the dying subtree (an
    // awake object moved in goes with it), so walk again until every component there was torn down.
    std::vector<GameObject*> order;
    for (bool more = true; more;) {
        more = false;
        order.clear();
        std::vector<GameObject*> stack{obj};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            order.push_back(o);
            for (auto* child : o->children_) stack.push_back(child);
        }
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            // Index loop: a hook may add components to its own dying object.
            for (size_t i = 0; i < (*it)->components_.size(); ++i) {
                Component* c = (*it)->components_[i].get();
                if (c->tornDown_) continue;
                TearDown(c);
                more = true;
            }
        }
    }
    // Descendants still waiting in the queue for their own turn are freed here, with this object.
    for (GameObject* o : order) {
        if (!o->queued_ || o == obj) continue;
        o->queued_ = false;
        auto it = std::find(destroyQueue_.begin(), destroyQueue_.end(), o);
        if (it != destroyQueue_.end()) *it = nullptr;
    }
    if (obj->parent_) {
        auto& sib = obj->parent_->children_;
        auto it = std::find(sib.begin(), sib.end(), obj);
        if (it != sib.end()) sib.erase(it);
    } else {
        UnregisterRoot(obj);
    }
    if (obj == heldRoot_) heldRoot_ = nullptr;
    delete obj;
}

void World::DestroySceneObjects() {
    // Every doomed root is marked before any is freed, and all go through the queue behind the objects
    // already waiting there: the hooks of one root may destroy another root, or an object below one.
    // No flush at the end: work the hooks queued (a scene switch) runs after the caller's new scene.
    ++callbackDepth_;
    std::vector<GameObject*> doomed;
    for (auto* r : roots_)
        if (!r->persistent_ && r != heldRoot_) doomed.push_back(r);
    for (auto* r : doomed) {
        if (!r->alive()) continue;
        MarkDestroyed(r);
        r->queued_ = true;
        destroyQueue_.push_back(r);
    }
    DrainDestroyQueue();
    --callbackDepth_;
}

void World::Reset() {
    Tween::KillAll();
    Tween::StepAll();  // drop the killed entries
    std::vector<GameObject*> all = roots_;
    for (auto* r : all) {
        r->persistent_ = false;
        if (r->alive()) RequestDestroy(r);
    }
    FlushDestroyed();
    for (auto& e : routines_)
        if (e.frame) e.frame.destroy();
    routines_.clear();
    delayed_.clear();
    components_.clear();
    pendingActivation_.clear();
    buildMarks_.clear();
    endOfFrame_.clear();
    heldRoot_ = nullptr;
    buildingHeldScene = false;
    buildDepth_ = 0;
    callbackDepth_ = 0;
    flushing_ = false;
    draining_ = false;
    frameStartHooks.clear();
    frameEndHooks.clear();
    inputPhase = nullptr;
    drawPhase = nullptr;
}

GameObject* World::heldSceneRoot() {
    if (!heldRoot_) {
        const bool wasHeld = buildingHeldScene;
        buildingHeldScene = false;
        heldRoot_ = GameObject::Create("(loading scene)");
        heldRoot_->activeSelf_ = false;
        buildingHeldScene = wasHeld;
    }
    return heldRoot_;
}

void World::DiscardHeldScene() {
    if (!heldRoot_) return;
    GameObject* holder = heldRoot_;
    heldRoot_ = nullptr;
    RequestDestroy(holder);
}

void World::ActivateHeldScene() {
    if (!heldRoot_) return;
    CallbackGuard guard(*this);
    GameObject* holder = heldRoot_;
    std::vector<GameObject*> kids = holder->children_;
    // Becoming roots activates them: Awake and OnEnable run now, parents first.
    for (auto* k : kids) k->SetParent(nullptr, false);
    heldRoot_ = nullptr;
    RequestDestroy(holder);
}

// ---- routines -----------------------------------------------------------------------------

void RoutineWait::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.kind = kind;
    p.remaining = seconds;
    p.until = std::move(until);
    p.frameSuspended = Time::frameCount;
}

size_t World::routineCount() const {
    size_t n = 0;
    for (const auto& e : routines_)
        if (e.frame && !e.stopped) ++n;
    return n;
}

RoutineId World::StartRoutine(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (!owner || !owner->alive() || !owner->gameObject()->activeInHierarchy()) {
        Log::Warning("A routine was started on an inactive component (" +
                     (owner ? owner->name() : std::string("none")) + "); it will not run.");
        h.destroy();
        return 0;
    }
    RoutineEntry e;
    e.owner = owner;
    e.ownerRaw = owner;
    e.frame = h;
    e.id = nextRoutineId_++;
    routines_.push_back(std::move(e));
    const RoutineId id = routines_.back().id;
    ResumeEntry(routines_.size() - 1);
    return id;
}

bool World::ResumeEntry(size_t index) {
    // A routine that destroys its own object outside a frame keeps it until the routine has suspended.
    CallbackGuard guard(*this);
    Routine::Handle h = routines_[index].frame;
    const RoutineId id = routines_[index].id;
    routines_[index].running = true;
    h.resume();
    // The list may have grown while the routine ran; find our entry again by id.
    for (size_t i = std::min(index, routines_.size() - 1);;) {
        if (routines_[i].id == id) {
            index = i;
            break;
        }
        if (i == 0) return false;
        --i;
    }
    RoutineEntry& e = routines_[index];
    e.running = false;
    if (e.stopped || h.done()) {
        h.destroy();
        e.frame = {};
        return false;
    }
    return true;
}

void World::StopRoutine(RoutineId id) {
    for (auto& e : routines_) {
        if (e.id != id || !e.frame) continue;
        if (e.running) {
            e.stopped = true;
        } else {
            e.frame.destroy();
            e.frame = {};
        }
    }
}

void World::StopRoutinesOf(const Component* owner) {
    for (auto& e : routines_) {
        if (!e.frame || e.ownerRaw != owner) continue;
        if (e.running) {
            e.stopped = true;
        } else {
            e.frame.destroy();
            e.frame = {};
        }
    }
}

void World::StepRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (!e.frame || e.stopped || e.running) continue;
        Component* owner = e.owner.get();
        if (!owner || !owner->gameObject()->activeInHierarchy()) {
            e.frame.destroy();
            e.frame = {};
            continue;
        }
        auto& p = e.frame.promise();
        if (p.frameSuspended >= Time::frameCount) continue;  // suspended during this very frame
        bool ready = false;
        switch (p.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::Scaled:
                p.remaining -= Time::deltaTime;
                ready = p.remaining <= 1e-6;
                break;
            case WaitKind::Realtime:
                p.remaining -= Time::unscaledDeltaTime;
                ready = p.remaining <= 1e-6;
                break;
            case WaitKind::Until:
                // The predicate is part of the routine: stopping it from there must wait until it returns.
                routines_[i].running = true;
                ready = !p.until || p.until();
                routines_[i].running = false;
                if (routines_[i].stopped) {
                    routines_[i].frame.destroy();
                    routines_[i].frame = {};
                    continue;
                }
                break;
        }
        if (ready) ResumeEntry(i);
    }
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return !e.frame; }),
        routines_.end());
}

// ---- delayed calls ------------------------------------------------------------------------

void World::AddDelayedCall(Component* owner, std::function<void()> fn, double seconds) {
    delayed_.push_back({Handle<Component>(owner), owner, std::move(fn), seconds, Time::frameCount});
}

void World::CancelDelayedCalls(const Component* owner) {
    for (auto& d : delayed_)
        if (d.ownerRaw == owner) d.fn = nullptr;
}

void World::StepDelayedCalls() {
    const size_t n = delayed_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!delayed_[i].fn) continue;
        if (!delayed_[i].owner) {
            delayed_[i].fn = nullptr;
            continue;
        }
        if (delayed_[i].frameQueued >= Time::frameCount) continue;
        delayed_[i].remaining -= Time::deltaTime;
        if (delayed_[i].remaining > 1e-6) continue;
        auto fn = std::move(delayed_[i].fn);
        delayed_[i].fn = nullptr;
        fn();
    }
    delayed_.erase(
        std::remove_if(delayed_.begin(), delayed_.end(), [](const DelayedCall& d) { return !d.fn; }),
        delayed_.end());
}
