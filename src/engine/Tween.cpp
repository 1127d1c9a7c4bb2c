// Tween storage and stepping. Entries live in a slot deque addressed by (index, generation).
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Time.h"

// Keeps a pool of running tweens and moves them along easing curves once per StepAll. To takes a
// slot, fills it and appends it to the creation order; the named helpers wrap To or Float with
// closures that read and write one property. Handles reach a slot only through Find, which
// compares generations, so a handle kept after its tween ended does nothing. Kill only marks an
// entry and StepAll alone releases slots, so callbacks may kill or create tweens while it runs.
float Evaluate(Ease ease, float t) {
    t = mathf::Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            const float u = t - 1;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            const float u = t - 1;
            return 1 - 8 * u * u * u * u;
        }
        // Overshoots the target and comes back: t = 0.5 already gives about 1.088, while t = 0 and
        // t = 1 still give 0 and 1. Values written through `set` can therefore lie outside the
        // range between start and target.
        case Ease::OutBack: {
            const float s = 1.70158f, u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
    }
    return t;
}

namespace {
struct TweenData {
    // Starts at 1 and skips 0 on wrap-around, so a default handle (0, 0) matches no slot.
    uint32_t gen = 1;
    bool live = false;
    bool started = false;
    bool killed = false;
    int frameCreated = 0;
    // A targetGen of 0 means no target: such a tween runs until it completes or is killed.
    uint32_t targetSlot = 0, targetGen = 0;
    int dims = 1;
    std::function<TweenValue()> get;
    std::function<void(const TweenValue&)> set;
    // Optional: turns the start value and the target into the per-step value (rotations).
    bool shortestAngle = false;
    // `from` is read on the first step after the delay, not at creation, so a delayed tween starts
    // from wherever the property is by then.
    TweenValue from{}, to{};
    float duration = 0, delay = 0, elapsed = 0;
    bool unscaled = false;
    Ease ease = Ease::OutQuad;
    std::function<void()> onStart, onUpdate, onComplete;
};

// A deque: a getter, setter or callback that makes tweens grows the pool while the entry it belongs to
// is running, and the entry must stay where it is.
std::deque<TweenData>& Pool() {
    static std::deque<TweenData> pool;
    return pool;
}
std::vector<uint32_t>& Free() {
    static std::vector<uint32_t> free;
    return free;
}
int g_active = 0;
// Creation order, so tweens step (and call back) in the order they were made.
std::vector<std::pair<uint32_t, uint32_t>> g_order;

// Returns null for a killed entry even though its slot is still live until the next StepAll, so
// setters and IsActive treat it as ended at once.
TweenData* Find(uint32_t index, uint32_t gen) {
    auto& pool = Pool();
    if (index >= pool.size()) return nullptr;
    TweenData& d = pool[index];
    return d.live && d.gen == gen && !d.killed ? &d : nullptr;
}

// Resetting the whole entry also destroys its closures and whatever they captured. The raised
// generation is kept across the reset, which is what turns old handles and old g_order entries
// stale.
void Release(uint32_t index) {
    TweenData& d = Pool()[index];
    const uint32_t gen = d.gen + 1;
    d = TweenData{};
    d.gen = gen == 0 ? 1 : gen;
    Free().push_back(index);
    --g_active;
}
}  // namespace

// ---- handle -------------------------------------------------------------------------------

Tweener& Tweener::SetEase(Ease ease) {
    if (auto* d = Find(index_, gen_)) d->ease = ease;
    return *this;
}
Tweener& Tweener::SetDelay(float seconds) {
    if (auto* d = Find(index_, gen_)) d->delay = seconds;
    return *this;
}
Tweener& Tweener::SetUpdate(bool unscaled) {
    if (auto* d = Find(index_, gen_)) d->unscaled = unscaled;
    return *this;
}
Tweener& Tweener::OnStart(std::function<void()> fn) {
    if (auto* d = Find(index_, gen_)) d->onStart = std::move(fn);
    return *this;
}
Tweener& Tweener::OnUpdate(std::function<void()> fn) {
    if (auto* d = Find(index_, gen_)) d->onUpdate = std::move(fn);
    return *this;
}
Tweener& Tweener::OnComplete(std::function<void()> fn) {
    if (auto* d = Find(index_, gen_)) d->onComplete = std::move(fn);
    return *this;
}
Tweener& Tweener::SetShortestWay() {
    if (auto* d = Find(index_, gen_)) d->shortestAngle = true;
    return *this;
}
void Tweener::Kill() {
    if (auto* d = Find(index_, gen_)) d->killed = true;
}
bool Tweener::IsActive() const {
    return Find(index_, gen_) != nullptr;
}
// Counts the delay too, and is 0 once the tween has ended or been killed.
float Tweener::Elapsed() const {
    auto* d = Find(index_, gen_);
    return d ? d->elapsed : 0.0f;
}

// ---- creation -----------------------------------------------------------------------------

Tweener Tween::To(const Object* target, int dims, std::function<TweenValue()> get,
                  std::function<void(const TweenValue&)> set, TweenValue end, float duration) {
    auto& pool = Pool();
    uint32_t index;
    if (!Free().empty()) {
        index = Free().back();
        Free().pop_back();
    } else {
        index = static_cast<uint32_t>(pool.size());
        pool.emplace_back();
    }
    // A reused slot was reset by Release and a new one is default-built, so only the fields that
    // differ from the defaults are set here.
    TweenData& d = pool[index];
    d.live = true;
    d.frameCreated = Time::frameCount;
    if (target) {
        d.targetSlot = target->slot();
        d.targetGen = target->generation();
    }
    d.dims = dims;
    d.get = std::move(get);
    d.set = std::move(set);
    d.to = end;
    d.duration = duration;
    ++g_active;
    g_order.emplace_back(index, d.gen);
    return {index, d.gen};
}

Tweener Tween::Float(const Object* target, std::function<float()> get, std::function<void(float)> set,
                     float end, float duration) {
    return To(
        target, 1,
        [get = std::move(get)] {
            return TweenValue{get(), 0, 0, 0};
        },
        [set = std::move(set)](const TweenValue& v) { set(v[0]); }, {end, 0, 0, 0}, duration);
}

Tweener Tween::ColorTo(const Object* target, Color& field, Color end, float duration) {
    if (!target) return {};
    // The closures hold a raw pointer into the target. StepAll's check that the target is alive is
    // what keeps them from touching a dead field, hence no tween without a target.
    Color* c = &field;
    return To(
        target, 4,
        [c] {
            return TweenValue{c->r, c->g, c->b, c->a};
        },
        [c](const TweenValue& v) {
            *c = {v[0], v[1], v[2], v[3]};
        },
        {end.r, end.g, end.b, end.a}, duration);
}

Tweener Tween::AlphaTo(const Object* target, Color& field, float alpha, float duration) {
    if (!target) return {};
    Color* c = &field;
    return Float(
        target, [c] { return c->a; }, [c](float v) { c->a = v; }, alpha, duration);
}

namespace {
std::function<TweenValue()> GetPos(Handle<GameObject> h, bool local) {
    return [h, local] {
        // Used without a null check: StepAll resolves the target before it calls `get` or `set`.
        GameObject* o = h.get();
        const Vec3 p = local ? o->transform().localPosition() : o->transform().position();
        return TweenValue{p.x, p.y, p.z, 0};
    };
}
std::function<void(const TweenValue&)> SetPos(Handle<GameObject> h, bool local) {
    return [h, local](const TweenValue& v) {
        GameObject* o = h.get();
        if (local)
            o->transform().SetLocalPosition({v[0], v[1], v[2]});
        else
            o->transform().SetPosition({v[0], v[1], v[2]});
    };
}
}  // namespace

// The object tweens need a target: on no object they are empty handles, like tweens that already ended.
Tweener Tween::Move(GameObject* obj, Vec3 t, float duration) {
    if (!obj) return {};
    return To(obj, 3, GetPos(obj, false), SetPos(obj, false), {t.x, t.y, t.z, 0}, duration);
}

Tweener Tween::LocalMove(GameObject* obj, Vec3 t, float duration) {
    if (!obj) return {};
    return To(obj, 3, GetPos(obj, true), SetPos(obj, true), {t.x, t.y, t.z, 0}, duration);
}

Tweener Tween::MoveY(GameObject* obj, float y, float duration) {
    if (!obj) return {};
    Handle<GameObject> h(obj);
    return Float(
        obj, [h] { return h->transform().position().y; },
        [h](float v) {
            // Reads the position afresh on each step and replaces only y, so x and z can be moved
            // by something else meanwhile. Move, by contrast, writes all three components.
            Vec3 p = h->transform().position();
            p.y = v;
            h->transform().SetPosition(p);
        },
        y, duration);
}

Tweener Tween::LocalMoveY(GameObject* obj, float y, float duration) {
    if (!obj) return {};
    Handle<GameObject> h(obj);
    return Float(
        obj, [h] { return h->transform().localPosition().y; },
        [h](float v) {
            Vec3 p = h->transform().localPosition();
            p.y = v;
            h->transform().SetLocalPosition(p);
        },
        y, duration);
}

Tweener Tween::Rotate(GameObject* obj, float worldDegrees, float duration) {
    if (!obj) return {};
    Handle<GameObject> h(obj);
    return Float(
               obj, [h] { return h->transform().rotation(); },
               [h](float v) { h->transform().SetRotation(v); }, worldDegrees, duration)
        .SetShortestWay();
}

Tweener Tween::Scale(GameObject* obj, Vec3 s, float duration) {
    if (!obj) return {};
    Handle<GameObject> h(obj);
    return To(
        obj, 3,
        [h] {
            const Vec3 v = h->transform().localScale();
            return TweenValue{v.x, v.y, v.z, 0};
        },
        [h](const TweenValue& v) {
            h->transform().SetLocalScale({v[0], v[1], v[2]});
        },
        {s.x, s.y, s.z, 0}, duration);
}

Tweener Tween::Scale(GameObject* obj, float s, float duration) {
    return Scale(obj, Vec3{s, s, s}, duration);
}

// ---- stepping -----------------------------------------------------------------------------

void Tween::KillAll() {
    // Marks instead of releasing, so it can be called from a callback inside StepAll; the slots
    // come free on the next step.
    for (auto& d : Pool())
        if (d.live) d.killed = true;
}

int Tween::ActiveCount() {
    int n = 0;
    for (auto& d : Pool())
        if (d.live && !d.killed) ++n;
    return n;
}

void Tween::StepAll() {
    auto& pool = Pool();
    // The count is fixed up front: tweens made by callbacks are appended behind it and wait for
    // the next call. g_order is indexed afresh each time because such an append may move its
    // storage.
    const size_t n = g_order.size();
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = g_order[k].first;
        // The slot was released, or reused by a newer tween that has its own entry in g_order.
        if (!pool[i].live || pool[i].gen != g_order[k].second) continue;
        if (pool[i].killed) {
            Release(i);
            continue;
        }
        const bool targeted = pool[i].targetGen != 0;
        if (targeted && !Object::Resolve(pool[i].targetSlot, pool[i].targetGen)) {
            Release(i);  // target destroyed: end silently
            continue;
        }
        if (pool[i].frameCreated >= Time::frameCount) continue;  // born this frame: starts next frame
        {
            TweenData& d = pool[i];
            d.elapsed += d.unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
            // elapsed keeps counting through the delay, which is taken off again when t is worked
            // out.
            if (d.elapsed < d.delay) continue;
        }
        // Callbacks may create tweens (growing the pool), so re-read the entry after each one.
        if (!pool[i].started) {
            pool[i].started = true;
            pool[i].from = pool[i].get();
            if (pool[i].shortestAngle)
                pool[i].to[0] = pool[i].from[0] + mathf::DeltaAngle(pool[i].from[0], pool[i].to[0]);
            // Runs a copy, so the function stays alive even if it replaces the tween's own start
            // action through the handle.
            if (auto fn = pool[i].onStart) fn();
            if (!pool[i].live || pool[i].killed) continue;
            // The start action may have destroyed the target: end silently before writing to it.
            if (targeted && !Object::Resolve(pool[i].targetSlot, pool[i].targetGen)) {
                Release(i);
                continue;
            }
        }
        TweenData& d = pool[i];
        // A duration of zero or less finishes on the first step after the delay. With delay 0.5,
        // duration 2 and elapsed 1.5, t is 0.5; OutQuad turns that into 0.75, so a tween from 10
        // to 20 writes 17.5.
        const float t = d.duration > 0 ? mathf::Clamp01((d.elapsed - d.delay) / d.duration) : 1.0f;
        const float e = Evaluate(d.ease, t);
        TweenValue v{};
        for (int k = 0; k < d.dims; ++k) v[k] = d.from[k] + (d.to[k] - d.from[k]) * e;
        // Lands exactly on the target, since the interpolation can round: from 100000000 to 1 in
        // floats it would give 0.
        if (t >= 1.0f)
            for (int k = 0; k < d.dims; ++k) v[k] = d.to[k];
        d.set(v);
        if (auto fn = pool[i].onUpdate) fn();
        // A tween killed by its setter or update action must not complete; the next step releases
        // it.
        if (!pool[i].live || pool[i].killed) continue;
        if (t >= 1.0f) {
            // The action is taken out first because Release clears the entry. Releasing before the
            // call means the handle is already inactive inside the action, and a tween made there
            // may reuse the slot.
            auto done = std::move(pool[i].onComplete);
            Release(i);
            if (done) done();
        }
    }
    // Entries that were only marked as killed stay in the list, since the next step needs them to
    // release their slots.
    g_order.erase(std::remove_if(g_order.begin(), g_order.end(),
                                 [&](const std::pair<uint32_t, uint32_t>& e) {
                                     return !pool[e.first].live || pool[e.first].gen != e.second;
                                 }),
                  g_order.end());
}
