// Object lifecycle: hook order, activation mid-frame, deferred destruction and handles.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/GameObject.h"

namespace {
// One list shared by every Recorder, so a test clears it before the part it checks. Entries are
// "tag.Hook" in call order, so comparing the whole vector checks both which hooks ran and when.
std::vector<std::string> g_log;

// Update logs its own entry before calling onUpdate, so whatever the callback sets off appears
// after it in the log.
struct Recorder : Component {
    std::string tag;
    std::function<void(Recorder*)> onUpdate;
    void Awake() override { g_log.push_back(tag + ".Awake"); }
    void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
    void Start() override { g_log.push_back(tag + ".Start"); }
    void Update() override {
        g_log.push_back(tag + ".Update");
        if (onUpdate) onUpdate(this);
    }
    void LateUpdate() override { g_log.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_log.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(tag + ".OnDestroy"); }
};

// The scope closes on return, after the tag is set, so an active object has logged Awake and
// OnEnable by the time the caller has the pointer. Under an outer BuildScope the hooks wait for
// that one instead.
Recorder* Make(const std::string& tag, GameObject* parent = nullptr) {
    BuildScope scope;  // wire the tag before Awake logs it
    auto* go = GameObject::Create(tag, parent);
    auto* r = go->AddComponent<Recorder>();
    r->tag = tag;
    return r;
}

using Lifecycle = EngineTest;
}  // namespace

TEST_F(Lifecycle, HooksRunInOrderAcrossFrames) {
    g_log.clear();
    Recorder* a = Make("a");
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    Frames(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate",
                                               "a.Update", "a.LateUpdate"}));
    g_log.clear();
    GameObject::Destroy(a->gameObject());
    // Outside a frame Destroy runs both hooks before it returns; no further frame is needed.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(Lifecycle, BuildScopeDefersAwakeUntilWired) {
    g_log.clear();
    int seenInAwake = -1;
    struct Wired : Component {
        int value = 0;
        int* seen = nullptr;
        // Writes through seen unchecked, so an Awake that ran inside AddComponent would hit a null
        // pointer.
        void Awake() override { *seen = value; }
    };
    {
        BuildScope scope;
        auto* w = GameObject::Create("w")->AddComponent<Wired>();
        w->seen = &seenInAwake;
        w->value = 42;  // set after AddComponent, as a scene builder does
    }
    EXPECT_EQ(seenInAwake, 42);
}

TEST_F(Lifecycle, ObjectActivatedDuringUpdateStartsNextFrame) {
    g_log.clear();
    Recorder* a = Make("a");
    Recorder* late = nullptr;
    {
        BuildScope scope;  // built inactive: no hooks yet
        late = Make("late");
        late->gameObject()->SetActive(false);
    }
    a->onUpdate = [&](Recorder*) {
        // The frame count is 1 only in the first of the two frames, so the activation happens
        // once, in the middle of that frame's updates.
        if (Time::frameCount == 1) late->gameObject()->SetActive(true);
    };
    Frames(1);
    // SetActive runs Awake and OnEnable on the spot, between a's Update and LateUpdate. Start,
    // Update and LateUpdate of the new object are all held back to the next frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "late.Awake",
                                               "late.OnEnable", "a.LateUpdate"}));
    g_log.clear();
    Frames(1);
    // The pending Start runs ahead of all updates, even that of a, which registered earlier.
    EXPECT_EQ(g_log, (std::vector<std::string>{"late.Start", "a.Update", "late.Update", "a.LateUpdate",
                                               "late.LateUpdate"}));
}

TEST_F(Lifecycle, AwakeOnceOnEnableEveryActivationParentsFirst) {
    g_log.clear();
    Recorder* parent = Make("p");
    Make("c", parent->gameObject());
    // Drops the Awake and OnEnable entries from building, so that a second Awake on reactivation
    // would stand out.
    g_log.clear();
    parent->gameObject()->SetActive(false);
    parent->gameObject()->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.OnDisable", "c.OnDisable", "p.OnEnable", "c.OnEnable"}));
}

TEST_F(Lifecycle, DestructionIsDeferredAndNothingIsVisitedAfterwards) {
    g_log.clear();
    Recorder* victim = Make("v");
    Recorder* killer = Make("k");
    Handle<Recorder> hv(victim);
    Frames(1);
    g_log.clear();
    // This runs again in later frames, when the handle is already empty, so Destroy must accept
    // nullptr.
    killer->onUpdate = [&](Recorder*) { GameObject::Destroy(hv.get() ? hv->gameObject() : nullptr); };
    // The victim registered first, so it updates before the killer in this frame...
    Frames(1);
    EXPECT_FALSE(hv);
    g_log.clear();
    Frames(1);
    // rfind with position 0 matches only at the start of the line, which makes it a prefix test
    // for the victim's tag.
    for (const auto& line : g_log) EXPECT_EQ(line.rfind("v.", 0), std::string::npos) << line;
}

TEST_F(Lifecycle, ChildrenGoWithTheirParent) {
    g_log.clear();
    Recorder* p = Make("p");
    Recorder* c = Make("c", p->gameObject());
    Handle<Recorder> hc(c);
    GameObject::Destroy(p->gameObject());
    EXPECT_FALSE(hc);
    EXPECT_TRUE(World::Get().roots().empty());
}

TEST_F(Lifecycle, HandlesToDestroyedTargetsResolveToNothing) {
    GameObject* a = GameObject::Create("a");
    Handle<GameObject> h(a);
    EXPECT_EQ(h.get(), a);
    GameObject::Destroy(a);
    EXPECT_EQ(h.get(), nullptr);
    // A new object may reuse the slot; the old handle still resolves to nothing.
    GameObject* b = GameObject::Create("b");
    EXPECT_EQ(h.get(), nullptr);
    EXPECT_EQ(Handle<GameObject>(b).get(), b);
}

TEST_F(Lifecycle, SiblingOrderAndReparenting) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root);
    GameObject* b = GameObject::Create("b", root);
    GameObject* c = GameObject::Create("c", root);
    // From a, b, c this gives c, a, b; moving a last then gives c, b, a.
    c->SetAsFirstSibling();
    EXPECT_EQ(root->children(), (std::vector<GameObject*>{c, a, b}));
    a->SetAsLastSibling();
    EXPECT_EQ(root->children(), (std::vector<GameObject*>{c, b, a}));
    root->transform().SetLocalPosition({1, 2, 0});
    a->transform().SetLocalPosition({1, 0, 0});
    // Passing true keeps the world position: (1,2) plus (1,0) is (2,2), and it must still be (2,2)
    // without the parent.
    a->SetParent(nullptr, true);
    EXPECT_FLOAT_EQ(a->transform().position().x, 2);
    EXPECT_FLOAT_EQ(a->transform().position().y, 2);
}

TEST_F(Lifecycle, WorldTransformsFollowParents) {
    GameObject* p = GameObject::Create("p");
    GameObject* c = GameObject::Create("c", p);
    c->transform().SetLocalPosition({0, 1, 0});
    p->transform().SetLocalRotation(90);
    p->transform().SetLocalScale({2, 2, 1});
    const Vec3 w = c->transform().position();
    // The local (0,1) is scaled by 2 to (0,2), then turned 90 degrees counterclockwise to (-2,0).
    EXPECT_NEAR(w.x, -2, 1e-5);
    EXPECT_NEAR(w.y, 0, 1e-5);
    EXPECT_NEAR(c->transform().rotation(), 90, 1e-4);
    // The argument is a world position, so the parent's turn and scale have to be undone to store
    // the local one.
    c->transform().SetPosition({5, 5, 0});
    EXPECT_NEAR(c->transform().position().x, 5, 1e-5);
    EXPECT_NEAR(c->transform().position().y, 5, 1e-5);
    c->transform().SetRotation(-30);
    // Angles read back in the range from 0 to 360, so -30 becomes 330.
    EXPECT_NEAR(c->transform().rotation(), 330, 1e-3);
}
