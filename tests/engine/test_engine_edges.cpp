// Adversarial engine cases: objects, routines, tweens and scenes changed from inside their own hooks and
// callbacks, in and out of a frame. Most faults caught here are reads of freed objects, so these tests
// matter most in the sanitizer build.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/SpriteMask.h"

namespace {
// Every probe, and many of the test lambdas, append here, so one list shows the order of hooks
// across different objects. It lives outside the probes because its lines are read after the
// probes that wrote them have been destroyed.
std::vector<std::string> g_log;

// Matches whole lines only, so the text must be exactly "tag.Hook" or the literal a test pushed. A
// line that was not logged gives 0, which is how the tests assert that a hook did not run.
int Count(const std::string& line) {
    return static_cast<int>(std::count(g_log.begin(), g_log.end(), line));
}

// Logs each hook as "tag.Hook" and then runs the action wired for it, if any.
struct Probe : Component {
    using Action = std::function<void(Probe*)>;
    // Empty until someone assigns it, so a hook that ran earlier would log as ".Awake" and match
    // no expectation. Code that calls AddComponent directly therefore sets the tag before the
    // object can wake.
    std::string tag;
    Action onAwake, onEnable, onStart, onUpdate, onDisable, onDestroy, onMouseDown;
    void Awake() override { Hook("Awake", onAwake); }
    void OnEnable() override { Hook("OnEnable", onEnable); }
    void Start() override { Hook("Start", onStart); }
    void Update() override { Hook("Update", onUpdate); }
    void LateUpdate() override { g_log.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { Hook("OnDisable", onDisable); }
    void OnDestroy() override { Hook("OnDestroy", onDestroy); }
    void OnMouseDown() override { Hook("OnMouseDown", onMouseDown); }
    // The line is pushed before the action runs, so hooks set off by that action appear after it.
    // An Awake that instantiates something logs "a.Awake" first and "i.Awake" second, and the
    // entry stands even if the action destroys the probe.
    void Hook(const char* what, const Action& fn) {
        g_log.push_back(tag + "." + what);
        if (fn) {
            // An action that sets self->onUpdate to nullptr destroys the stored closure while its
            // body is still executing. Running a copy keeps the captures alive for the statements
            // that follow, such as the call to add() or c.act() in the tests below.
            const Action copy = fn;  // the action may rewire this very hook
            copy(this);
        }
    }
};

// A probe on a fresh object; `wire` runs inside the build scope, before Awake.
Probe* Make(const std::string& tag, GameObject* parent = nullptr, const Probe::Action& wire = nullptr) {
    // Holds back the hooks until the tag and the wiring are in place. The scope closes as Make
    // returns, so a caller that has no scope of its own open gets a probe that has already woken,
    // provided its object is active.
    BuildScope scope;
    auto* p = GameObject::Create(tag, parent)->AddComponent<Probe>();
    p->tag = tag;
    if (wire) wire(p);
    return p;
}

class EngineEdges : public EngineTest {
protected:
    // Tests that loop over a table call this again before each case, so it has to work repeatedly
    // within one test. The log is cleared last so that lines written during the base setup do not
    // leak into the next case.
    void SetUp() override {
        EngineTest::SetUp();
        g_log.clear();
    }
};
}  // namespace

// ---- activation -----------------------------------------------------------------------------

TEST_F(EngineEdges, ReparentingInAwakeSkipsNoSibling) {
    GameObject* p = GameObject::Create("p");
    // Deactivated before the children are made, so that all three are still asleep and a single
    // activation has to wake them in one walk.
    p->SetActive(false);
    // While p is waking its children, a removes itself from the list being walked. With [a, b, c]
    // shrinking to [b, c], a walk that simply moved on to index 1 would reach c and miss b.
    Make("a", p, [](Probe* a) { a->onAwake = [](Probe* self) { self->gameObject()->SetParent(nullptr); }; });
    Make("b", p);
    Make("c", p);
    EXPECT_TRUE(g_log.empty());
    p->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "c.Awake",
                                               "c.OnEnable"}));
}

TEST_F(EngineEdges, ActivationChangesInsideABuildScopeTakeEffectWhenItCloses) {
    // The state x is in before the scope opens. Awake here means woken, active and enabled; the
    // other three each leave one thing for the scope to change.
    enum Start { Awake, BuiltInactive, UnderInactiveParent, Disabled };
    struct Case {
        const char* name;
        Start start;
        std::function<void(Probe*, GameObject* activeRoot)> inside;  // inside a scene builder's scope
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"first activation",
         BuiltInactive,
         [](Probe* x, GameObject*) { x->gameObject()->SetActive(true); },
         {"x.Awake", "x.OnEnable"}},
        {"off and on again",
         Awake,
         [](Probe* x, GameObject*) {
             // The two calls do not cancel out: both hooks are expected, in order. There is no
             // second Awake, because x already woke when it was made.
             x->gameObject()->SetActive(false);
             x->gameObject()->SetActive(true);
         },
         {"x.OnDisable", "x.OnEnable"}},
        {"component enabled", Disabled, [](Probe* x, GameObject*) { x->SetEnabled(true); }, {"x.OnEnable"}},
        {"component disabled", Awake, [](Probe* x, GameObject*) { x->SetEnabled(false); }, {"x.OnDisable"}},
        {"moved out of an inactive parent",
         UnderInactiveParent,
         [](Probe* x, GameObject* root) { x->gameObject()->SetParent(root); },
         {"x.Awake", "x.OnEnable"}},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* root = GameObject::Create("root");
        GameObject* holder = GameObject::Create("holder");
        holder->SetActive(false);
        // BuiltInactive has to be applied through the wiring, inside Make's scope. Deactivating x
        // after Make returned would be too late, since Awake would already have run and the first
        // activation would have only OnEnable left to log.
        Probe* x = Make("x", c.start == UnderInactiveParent ? holder : nullptr, [&](Probe* p) {
            if (c.start == BuiltInactive) p->gameObject()->SetActive(false);
        });
        // Done after Make on purpose, so that x has already had its Awake and enabling it again is
        // expected to log OnEnable alone.
        if (c.start == Disabled) x->SetEnabled(false);
        g_log.clear();
        {
            // The change happens in the inner block and the log is compared after it, so the hooks
            // are due by the time the scope closes, without a frame being run.
            BuildScope scope;
            c.inside(x, root);
        }
        EXPECT_EQ(g_log, c.expected) << c.name;
        Frames(1);  // whatever ended enabled runs its first frame like any other component
        // Only the "component disabled" case ends with x off and expects 0 updates; the other four
        // expect exactly 1.
        EXPECT_EQ(Count("x.Update"), x->isActiveAndEnabled() ? 1 : 0) << c.name;
    }
}

TEST_F(EngineEdges, AComponentAddedToAnInactiveObjectWakesWhenTheObjectIsActivated) {
    for (bool inUpdate : {false, true}) {
        SetUp();
        GameObject* host = GameObject::Create("host");
        host->SetActive(false);
        // Activation comes last, after the tag and the "added" marker. Had AddComponent woken the
        // probe on the inactive host, its hooks would be logged ahead of "added" and without the
        // "x" prefix.
        auto add = [host] {
            host->AddComponent<Probe>()->tag = "x";
            g_log.push_back("added");
            host->SetActive(true);
        };
        if (inUpdate) {
            Make("actor", nullptr, [&](Probe* a) {
                a->onUpdate = [&](Probe* self) {
                    // Makes the action run once. Otherwise the second Frames(1) would add another
                    // probe tagged x to the host and spoil the counts below.
                    self->onUpdate = nullptr;
                    add();
                };
            });
            Frames(1);
        } else {
            add();
        }
        // Nothing wakes while the object is inactive (the tag is set after AddComponent, before any hook).
        std::vector<std::string> mine;
        // Drops the helper's own lines so that both variants compare against the same list. In the
        // in-update variant the list also shows that x, woken in the middle of a frame, gets no
        // Start, Update or LateUpdate until the next frame.
        for (const auto& line : g_log)
            if (line.rfind("actor.", 0) != 0) mine.push_back(line);
        EXPECT_EQ(mine, (std::vector<std::string>{"added", "x.Awake", "x.OnEnable"})) << inUpdate;
        g_log.clear();
        Frames(1);
        EXPECT_EQ(Count("x.Start"), 1) << inUpdate;
        EXPECT_EQ(Count("x.Update"), 1) << inUpdate;
    }
}

TEST_F(EngineEdges, MovingUnderAnInactiveParentDisablesAndStopsRoutines) {
    Probe* x = Make("x");
    GameObject* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    GameObject* shown = GameObject::Create("shown");
    auto loop = []() -> Routine {
        // The routine has no end of its own, so a routine count of 0 further down can only mean
        // that it was stopped.
        for (;;) co_await NextFrame();
    };
    x->StartCoroutine(loop());
    Frames(1);
    g_log.clear();
    // The object itself stays switched on; only its new parent is inactive. That alone has to
    // disable the probe and drop its routine at once, before another frame runs.
    x->gameObject()->SetParent(hidden);
    EXPECT_EQ(g_log, std::vector<std::string>{"x.OnDisable"});
    EXPECT_EQ(World::Get().routineCount(), 0u);
    Frames(1);
    EXPECT_EQ(Count("x.Update"), 0);
    x->gameObject()->SetParent(shown);
    Frames(1);
    // The log has not been cleared since the move, so this covers the whole trip. x comes back
    // with OnEnable alone: Awake and Start belong to its first activation and are not repeated.
    EXPECT_EQ(g_log, (std::vector<std::string>{"x.OnDisable", "x.OnEnable", "x.Update", "x.LateUpdate"}));
}

TEST_F(EngineEdges, AnAwakeThatInstantiatesATemplateDoesNotWakeTheRestOfTheSceneEarly) {
    // The tag is assigned after AddComponent, so the "i.Awake" expected below also requires
    // Instantiate to hold the hooks back until this builder has returned.
    const Prefab<Probe> inner{[](GameObject* parent) {
        auto* p = GameObject::Create("i", parent)->AddComponent<Probe>();
        p->tag = "i";
        return p;
    }};
    {
        // Keeps a and b asleep together. a's Awake then runs while this scope is closing and b is
        // still waiting, so finishing the nested copy must wake only that copy and leave b in the
        // queue.
        BuildScope scene;
        Make("a", nullptr, [&](Probe* a) { a->onAwake = [&](Probe*) { inner.Instantiate(nullptr); }; });
        Make("b");
    }
    // The template's copy is ready when Instantiate returns; b waits for a to finish.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "i.Awake", "i.OnEnable", "a.OnEnable", "b.Awake",
                                               "b.OnEnable"}));
}

TEST_F(EngineEdges, AHookOutsideAFrameThatDestroysItsObjectIsNotFreedUnderItself) {
    // Reads the object's name after destroying it from its own hook. The hook and the engine call
    // that invoked it are both still on the stack, so the memory has to outlast them.
    const auto destroyOwnAndTouch = [](Probe* self) {
        GameObject::Destroy(self->gameObject());
        g_log.push_back(self->gameObject()->name + " still readable");
    };
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"Awake as a build scope closes, beside another component and a child",
         [&] {
             // The outer scope delays a's Awake until a2 and the child are attached, so the object
             // is destroyed while it still has another component and a child waiting to wake.
             BuildScope scope;
             Probe* a = Make("a", nullptr, [&](Probe* p) { p->onAwake = destroyOwnAndTouch; });
             a->gameObject()->AddComponent<Probe>()->tag = "a2";
             Make("child", a->gameObject());
         }},
        {"Awake on activation, beside another component and a child",
         [&] {
             // Switched off during wiring so that Awake is still to come. The destroying action
             // can then be attached afterwards, and it fires on the SetActive(true) at the end of
             // this case.
             Probe* a = Make("a", nullptr, [](Probe* p) { p->gameObject()->SetActive(false); });
             a->onAwake = destroyOwnAndTouch;
             {
                 BuildScope scope;
                 a->gameObject()->AddComponent<Probe>()->tag = "a2";
                 Make("child", a->gameObject());
             }
             a->gameObject()->SetActive(true);
         }},
        {"OnDisable when the component is switched off",
         [&] {
             Probe* a = Make("a");
             a->onDisable = destroyOwnAndTouch;
             // The probe's owner is destroyed from within this very call, so SetEnabled still has
             // to return through an object already marked for destruction.
             a->SetEnabled(false);
         }},
        {"a routine",
         [&] {
             Probe* a = Make("a");
             // The probe is passed as a parameter because a coroutine copies its parameters into
             // its frame. A lambda capture would live in the closure instead and could be gone by
             // the time the routine resumes.
             auto body = [](Probe* self) -> Routine {
                 GameObject::Destroy(self->gameObject());
                 g_log.push_back(self->gameObject()->name + " still readable");
                 co_await NextFrame();
                 g_log.push_back("resumed");
             };
             a->StartCoroutine(body(a));
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.run();
        // These three checks come before any frame. They show that StartCoroutine runs the body up
        // to its first co_await straight away, and that outside a frame the destruction is
        // complete once the outer call has returned.
        EXPECT_EQ(Count("a still readable"), 1) << c.name;
        EXPECT_EQ(Count("a.OnDestroy"), 1) << c.name;
        EXPECT_TRUE(World::Get().roots().empty()) << c.name;
        // Gives the suspended routine two chances to resume after its owner is gone; it must take
        // neither.
        Frames(2);
        EXPECT_EQ(Count("resumed"), 0) << c.name;
        EXPECT_EQ(Object::LiveCount(), 0u) << c.name;
    }
}

// ---- destruction --------------------------------------------------------------------------

namespace {
// Scene 0: r1's hooks destroy another root and a child of a third; r2 makes and drops an object under
// itself while it is being torn down. Scene 1 is a single plain object.
void RegisterTeardownScenes() {
    SceneManager::Register(0, "start", [] {
        Probe* r3 = Make("r3");
        Probe* r2 = Make("r2");
        Make("c2", r2->gameObject());
        // Handles rather than raw pointers, because the teardown may already have freed these
        // objects when r1's hooks run, and a handle can tell that its object is gone.
        Handle<GameObject> h3(r3->gameObject()), hc2(r2->gameObject()->children()[0]);
        Make("r1", nullptr, [=](Probe* r1) {
            r1->onDisable = [=](Probe*) { GameObject::Destroy(hc2.get()); };
            r1->onDestroy = [=](Probe*) { GameObject::Destroy(h3.get()); };
        });
        // Adds a child to an object that is already in its own OnDestroy, so the teardown must
        // also pick up children that appear after it began.
        r2->onDestroy = [](Probe* self) {
            GameObject::Destroy(GameObject::Create("late", self->gameObject()));
        };
    });
    SceneManager::Register(1, "next", [] { GameObject::Create("next"); });
}
}  // namespace

TEST_F(EngineEdges, TeardownWhoseHooksDestroyOtherObjectsFreesEachOnce) {
    for (bool inFrame : {false, true}) {
        SetUp();
        RegisterTeardownScenes();
        SceneManager::LoadScene(0);
        if (inFrame) {
            // Asks for the switch from inside an Update, while the switcher and the rest of scene
            // 0 are still being run by the frame. The other variant tears down directly from the
            // test body.
            Make("switcher", nullptr,
                 [](Probe* s) { s->onUpdate = [](Probe*) { SceneManager::LoadScene(1); }; });
            Frames(1);
        } else {
            SceneManager::LoadScene(1);
        }
        for (const char* tag : {"r1", "r2", "c2", "r3"})
            EXPECT_EQ(Count(std::string(tag) + ".OnDestroy"), 1) << tag << (inFrame ? " in a frame" : "");
        ASSERT_EQ(World::Get().roots().size(), 1u);
        EXPECT_EQ(World::Get().roots()[0]->name, "next");
        Frames(1);
        EXPECT_EQ(Object::LiveCount(), 1u);  // "next" alone: nothing leaked, nothing freed twice
    }
}

TEST_F(EngineEdges, ReparentingAroundADestructionNeitherLeaksNorFreesTwice) {
    struct Case {
        const char* name;
        // Runs in an Update: `doomed` has a child `kid`; `other` is a live root with a probe.
        std::function<void(GameObject* doomed, GameObject* kid, GameObject* other)> act;
        // The key is a probe's tag. A count of 2 would mean that an object was reached by two
        // routes, for instance once through its parent and once through its own Destroy.
        std::map<std::string, int> destroys;  // OnDestroy calls expected by the end of that frame
        bool otherLives;
    };
    const Case cases[] = {
        {"a doomed child moved out of its doomed parent",
         [](GameObject* d, GameObject* k, GameObject* o) {
             GameObject::Destroy(d);
             k->SetParent(o);
         },
         {{"d", 1}, {"k", 1}, {"o", 0}},
         true},
        {"a live object moved under a doomed one goes with it",
         [](GameObject* d, GameObject*, GameObject* o) {
             GameObject::Destroy(d);
             o->SetParent(d);
         },
         {{"d", 1}, {"k", 1}, {"o", 1}},
         false},
        {"a doomed object moved under one doomed earlier",
         [](GameObject* d, GameObject*, GameObject* o) {
             GameObject::Destroy(d);
             GameObject::Destroy(o);
             o->SetParent(d);
         },
         {{"d", 1}, {"k", 1}, {"o", 1}},
         false},
        {"a child created under a doomed object and destroyed",
         [](GameObject* d, GameObject*, GameObject*) {
             GameObject::Destroy(d);
             GameObject::Destroy(GameObject::Create("late", d));
         },
         {{"d", 1}, {"k", 1}, {"o", 0}},
         true},
    };
    for (const Case& c : cases) {
        SetUp();
        Probe* d = Make("d");
        Probe* k = Make("k", d->gameObject());
        Probe* o = Make("o");
        // Tells whether o survived the frame without touching a pointer that may have been freed.
        Handle<GameObject> other(o->gameObject());
        Make("actor", nullptr, [&](Probe* a) {
            a->onUpdate = [&, d, k, o](Probe* self) {
                // The action must not run a second time: in the next frame d and k point to freed
                // objects.
                self->onUpdate = nullptr;
                c.act(d->gameObject(), k->gameObject(), o->gameObject());
            };
        });
        Frames(1);
        for (const auto& [tag, n] : c.destroys)
            EXPECT_EQ(Count(tag + ".OnDestroy"), n) << c.name << ": " << tag;
        EXPECT_EQ(static_cast<bool>(other), c.otherLives) << c.name;
        if (GameObject* survivor = other.get()) {
            // Whatever was moved under or created around the doomed object must not linger here.
            // In the first case k was moved under o but still dies, so o's child list has to end
            // up empty.
            EXPECT_TRUE(survivor->children().empty()) << c.name;
            GameObject::Destroy(survivor);
        }
        Frames(1);
        // By now o has died once either way. Where it lived through the first frame its count goes
        // from 0 to 1 with the Destroy above; where it went down with d it must stay at 1.
        for (const auto& [tag, n] : c.destroys)
            EXPECT_EQ(Count(tag + ".OnDestroy"), tag == "o" ? 1 : n) << c.name << " later: " << tag;
    }
}

TEST_F(EngineEdges, RootsReorderLikeSiblings) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    c->SetAsFirstSibling();
    EXPECT_EQ(World::Get().roots(), (std::vector<GameObject*>{c, a, b}));
    a->SetAsLastSibling();
    EXPECT_EQ(World::Get().roots(), (std::vector<GameObject*>{c, b, a}));
    // This last move turns c, b, a into b, c, a; only the index is read back.
    b->SetSiblingIndex(0);
    EXPECT_EQ(b->GetSiblingIndex(), 0);
}

// ---- routines -----------------------------------------------------------------------------

TEST_F(EngineEdges, RoutinesStoppedFromInsideThemselvesNeverResume) {
    // The last two act from inside the predicate, while the engine is polling the wait, rather
    // than from the routine's own body.
    enum Way { Stop, StopAll, Deactivate, DestroyOwner, PredicateStops, PredicateDeactivates };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {{"StopCoroutine", Stop},
                          {"StopAllCoroutines", StopAll},
                          {"owner deactivated", Deactivate},
                          {"owner destroyed", DestroyOwner},
                          {"its WaitUntil predicate stops it", PredicateStops},
                          {"its WaitUntil predicate deactivates the owner", PredicateDeactivates}};
    for (const Case& c : cases) {
        SetUp();
        Probe* owner = Make("owner");
        RoutineId id = 0;
        auto body = [](Probe* self, RoutineId* myId, Way way) -> Routine {
            // The body starts running before StartCoroutine has returned its id. Waiting a frame
            // lets the caller store the id first, so that *myId is the real one rather than 0 when
            // StopCoroutine reads it.
            co_await NextFrame();
            g_log.push_back("first");
            switch (way) {
                case Stop:
                    self->StopCoroutine(*myId);
                    break;
                case StopAll:
                    self->StopAllCoroutines();
                    break;
                case Deactivate:
                    self->gameObject()->SetActive(false);
                    break;
                case DestroyOwner:
                    GameObject::Destroy(self->gameObject());
                    break;
                case PredicateStops:
                    co_await WaitUntil([self, myId] {
                        self->StopCoroutine(*myId);
                        // A false result alone would also keep "after" out of the log, as the
                        // routine would go on waiting. The routine count of 0 is what proves that
                        // it was stopped.
                        return false;
                    });
                    break;
                case PredicateDeactivates:
                    co_await WaitUntil([self] {
                        self->gameObject()->SetActive(false);
                        // The wait is satisfied in the same call that deactivates the owner. The
                        // stop has to win, or the routine would carry on to "after".
                        return true;
                    });
                    break;
            }
            // Stopping a routine from inside cannot cut its body short, so it runs on to this
            // co_await. A routine that was not really stopped would log "after" in the following
            // frame.
            co_await NextFrame();
            g_log.push_back("after");
        };
        id = owner->StartCoroutine(body(owner, &id, c.way));
        Frames(4);
        EXPECT_EQ(Count("first"), 1) << c.name;
        EXPECT_EQ(Count("after"), 0) << c.name;
        EXPECT_EQ(World::Get().routineCount(), 0u) << c.name;
    }
}

// ---- tweens -------------------------------------------------------------------------------

TEST_F(EngineEdges, TweenCallbacksThatPullTheRugEndQuietly) {
    struct Case {
        const char* name;
        // Makes the tween under test on `target`; returns it.
        std::function<Tweener(GameObject* target, int& completions)> make;
        int completions;
        bool targetLives;
    };
    const Case cases[] = {
        {"OnStart destroys the target",
         [](GameObject* t, int& n) {
             return Tween::Move(t, {5, 0, 0}, 0.2f).OnStart([t] { GameObject::Destroy(t); }).OnComplete([&n] {
                 ++n;
             });
         },
         0, false},
        {"OnUpdate destroys the target",
         [](GameObject* t, int& n) {
             return Tween::Rotate(t, 90, 0.2f).OnUpdate([t] { GameObject::Destroy(t); }).OnComplete([&n] {
                 ++n;
             });
         },
         0, false},
        {"OnStart kills everything",
         [](GameObject* t, int& n) {
             return Tween::Scale(t, 2.0f, 0.2f).OnStart([] { Tween::KillAll(); }).OnComplete([&n] { ++n; });
         },
         0, true},
        {"OnUpdate kills itself",
         [](GameObject* t, int& n) {
             // The callback needs the handle of the tween it is attached to, which does not exist
             // until the chain has been built. The shared holder is captured empty and filled by
             // the assignment, before any frame can invoke the callback.
             auto self = std::make_shared<Tweener>();
             *self =
                 Tween::LocalMoveY(t, 3, 0.2f).OnUpdate([self] { self->Kill(); }).OnComplete([&n] { ++n; });
             return *self;
         },
         0, true},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* target = GameObject::Create("target");
        Handle<GameObject> h(target);
        int completions = 0;
        const Tweener t = c.make(target, completions);
        // The next test finishes two 0.1-second tweens back to back within 30 frames, so a
        // 0.2-second tween has time to complete here. Zero completions therefore means it was cut
        // short, not that it was still running.
        Frames(30);
        EXPECT_FALSE(t.IsActive()) << c.name;
        EXPECT_EQ(completions, c.completions) << c.name;
        EXPECT_EQ(static_cast<bool>(h), c.targetLives) << c.name;
        EXPECT_EQ(Tween::ActiveCount(), 0) << c.name;
    }
}

TEST_F(EngineEdges, KillAllFromACompletionSparesOnlyTweensMadeAfterIt) {
    float a = 0, b = 0, c = 0;
    bool bDone = false, cDone = false;
    Tween::Float(
        nullptr, [&] { return a; }, [&](float v) { a = v; }, 1, 0.1f)
        .OnComplete([&] {
            // b is created further down but already exists when this completion runs, so it is
            // killed partway. The tween on c is made after the call and must run to its end.
            Tween::KillAll();
            Tween::Float(
                nullptr, [&] { return c; }, [&](float v) { c = v; }, 1, 0.1f)
                .OnComplete([&] { cDone = true; });
        });
    Tween::Float(
        nullptr, [&] { return b; }, [&](float v) { b = v; }, 1, 1.0f)
        .OnComplete([&] { bDone = true; });
    Frames(30);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FALSE(bDone);
    EXPECT_LT(b, 1);
    EXPECT_TRUE(cDone);
    EXPECT_FLOAT_EQ(c, 1);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(EngineEdges, TweensOnNoObjectAreEmpty) {
    // A null target gives an empty tweener for these object tweens. That differs from Tween::Float
    // and Tween::To, where the other tests pass null as the first argument and the tween still
    // runs.
    const Tweener made[] = {Tween::Move(nullptr, {1, 1, 0}, 0.1f), Tween::LocalMove(nullptr, {1, 1, 0}, 0.1f),
                            Tween::MoveY(nullptr, 1, 0.1f),        Tween::LocalMoveY(nullptr, 1, 0.1f),
                            Tween::Rotate(nullptr, 90, 0.1f),      Tween::Scale(nullptr, 2.0f, 0.1f)};
    for (const Tweener& t : made) EXPECT_FALSE(t.IsActive());
    Frames(10);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(EngineEdges, ASetterThatMakesManyTweensDoesNotPullItsOwnEntryAway) {
    float v = 0;
    int calls = 0;
    // Two references: small enough to live inside the tween's own entry rather than on the heap.
    Tween::To(
        nullptr, 1,
        [&v] {
            return TweenValue{v, 0, 0, 0};
        },
        [&v, &calls](const TweenValue& x) {
            // Each setter call adds 256 tweens, 768 over the three calls, so the storage has to
            // grow while the setter being executed is still held in one of its entries.
            for (int i = 0; i < 256; ++i)
                Tween::Float(
                    nullptr, [] { return 0.0f; }, [](float) {}, 1, 0.05f);
            v = x[0];  // read through the setter's captures after the pool grew under it
            ++calls;
        },
        {1, 0, 0, 0}, 0.05f);
    Frames(10);
    EXPECT_FLOAT_EQ(v, 1);
    // An exact count, so it also shows that the setter is not called again in the frames left
    // after its tween has ended.
    EXPECT_EQ(calls, 3);
}

// ---- scenes -------------------------------------------------------------------------------

namespace {
// Counts builder runs by scene number, separately from Awake lines, because a scene can be built
// in the background without its objects ever waking.
std::map<int, int> g_builds;

void RegisterCounted(std::initializer_list<int> scenes) {
    g_builds.clear();
    for (int s : scenes)
        SceneManager::Register(s, "scene" + std::to_string(s), [s] {
            ++g_builds[s];
            // Serves as both the object's name and the probe's tag, so a test can look for "s1"
            // among the roots and for "s1.Awake" in the log.
            Make("s" + std::to_string(s));
        });
}
}  // namespace

TEST_F(EngineEdges, TwoSwitchesInOneFrameBuildOnlyTheLast) {
    RegisterCounted({0, 1, 2});
    SceneManager::LoadScene(0);
    Make("switcher", nullptr, [](Probe* p) {
        p->onUpdate = [](Probe*) {
            // This request must leave no trace: the second one replaces it before the frame gets
            // round to switching, so not even scene 1's builder runs.
            SceneManager::LoadScene(1);
            SceneManager::LoadScene(2);
        };
    });
    Frames(1);
    EXPECT_EQ(g_builds[1], 0);
    EXPECT_EQ(g_builds[2], 1);
    EXPECT_EQ(SceneManager::activeScene(), 2);
    EXPECT_EQ(Count("s1.Awake"), 0);
}

TEST_F(EngineEdges, TheLaterOfABackgroundLoadAndASwitchWins) {
    struct Case {
        const char* name;
        bool asyncFirst;
        bool sameFrame;
        int finalScene;
    };
    const Case cases[] = {{"background load held, then a switch", true, false, 2},
                          {"background load and a switch in one frame", true, true, 2},
                          {"a switch and then a background load in one frame", false, true, 1}};
    for (const Case& c : cases) {
        SetUp();
        RegisterCounted({0, 1, 2});
        SceneManager::LoadScene(0);
        std::shared_ptr<AsyncOperation> op;
        auto requestAsync = [&] {
            op = SceneManager::LoadSceneAsync(1);
            // Set straight after the request, before another frame can pass, so the load cannot
            // activate until the test releases it.
            op->allowSceneActivation = false;
        };
        if (c.sameFrame) {
            Make("requester", nullptr, [&](Probe* p) {
                p->onUpdate = [&](Probe* self) {
                    self->onUpdate = nullptr;
                    if (c.asyncFirst) requestAsync();
                    SceneManager::LoadScene(2);
                    if (!c.asyncFirst) requestAsync();
                };
            });
            Frames(1);
        } else {
            requestAsync();
            Frames(2);
            // While activation is held, progress stays at 0.9 instead of reaching 1, which
            // confirms that the load is waiting when the switch is requested.
            EXPECT_FLOAT_EQ(op->progress, 0.9f) << c.name;
            SceneManager::LoadScene(2);
        }
        // Releases the held load after the contest is over. In the first two cases this must not
        // bring scene 1 back over scene 2; in the third it is what lets scene 1 take over.
        op->allowSceneActivation = true;
        Frames(3);
        EXPECT_EQ(SceneManager::activeScene(), c.finalScene) << c.name;
        // Holds for a load that lost as well, so code waiting on the operation is not left waiting
        // for a scene that will not appear.
        EXPECT_TRUE(op->isDone) << c.name;
        ASSERT_EQ(World::Get().roots().size(), 1u) << c.name;
        EXPECT_EQ(World::Get().roots()[0]->name, "s" + std::to_string(c.finalScene)) << c.name;
        EXPECT_EQ(Count("s1.Awake"), c.finalScene == 1 ? 1 : 0) << c.name;
    }
}

TEST_F(EngineEdges, ASwitchAskedForInAwakeOutsideAFrameWaitsForTheHook) {
    SceneManager::Register(0, "start", [] {
        Make("s0", nullptr, [](Probe* p) { p->onAwake = [](Probe*) { SceneManager::LoadScene(1); }; });
    });
    SceneManager::Register(1, "game", [] { Make("s1"); });
    SceneManager::LoadScene(0);
    // No frame has run: the switch requested in Awake is carried out before the outer LoadScene
    // returns. The log shows s0 still receiving its OnEnable before it is torn down.
    EXPECT_EQ(SceneManager::activeScene(), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"s0.Awake", "s0.OnEnable", "s0.OnDisable", "s0.OnDestroy",
                                               "s1.Awake", "s1.OnEnable"}));
}

TEST_F(EngineEdges, PersistentObjectsCanBeDestroyedAndMarkedWhileHeld) {
    SceneManager::Register(0, "start", [] {
        Make("keep0");
        GameObject::DontDestroyOnLoad(GameObject::Find("keep0"));
    });
    SceneManager::Register(1, "game", [] {
        Probe* keep = Make("keep1");
        GameObject::DontDestroyOnLoad(keep->gameObject());  // built held back: marked before activation
        Make("plain1");
    });
    SceneManager::Register(2, "other", [] { Make("s2"); });
    SceneManager::LoadScene(0);
    auto op = SceneManager::LoadSceneAsync(1);
    // Lets the background load finish and activate. keep0 has to outlive that switch, which the
    // assertion on Find checks before the pointer is handed to Destroy.
    Frames(3);
    ASSERT_TRUE(op->isDone);
    ASSERT_NE(GameObject::Find("keep0"), nullptr);
    GameObject::Destroy(GameObject::Find("keep0"));
    EXPECT_EQ(Count("keep0.OnDestroy"), 1);
    SceneManager::LoadScene(2);
    // keep1 was marked inside its builder, before it had woken, and the mark must still count at
    // this later switch. plain1 comes from the same scene without a mark and goes.
    EXPECT_NE(GameObject::Find("keep1"), nullptr);
    EXPECT_TRUE(GameObject::Find("keep1")->persistent());
    EXPECT_EQ(GameObject::Find("plain1"), nullptr);
    EXPECT_NE(GameObject::Find("s2"), nullptr);
}

// ---- transforms ---------------------------------------------------------------------------

TEST_F(EngineEdges, ReparentingRefreshesCachedWorldShapes) {
    GameObject* p1 = GameObject::Create("p1");
    GameObject* p2 = GameObject::Create("p2");
    p1->transform().SetLocalPosition({0, 0, 0});
    // If a version were merely the sum of changes along the parent chain, the one gained by
    // reparenting and the one lost by swapping p1 for p2 would cancel out, and the mask's cached
    // polygon would pass as current.
    p1->transform().SetLocalPosition({0, 0, 0});  // p1 changed once more than p2
    p2->transform().SetLocalPosition({5, 0, 0});
    GameObject* child = GameObject::Create("mask", p1);
    auto* mask = child->AddComponent<SpriteMask>();
    mask->polygon = SpriteMask::Box({1, 1});
    EXPECT_NEAR(mask->WorldPolygon()[0].x, -0.5f, 1e-5);
    child->SetParent(p2);
    // The box is 1 wide, so its first corner sits 0.5 left of the centre: 0 - 0.5 under p1, and 5
    // - 0.5 = 4.5 under p2.
    EXPECT_NEAR(mask->WorldPolygon()[0].x, 4.5f, 1e-5);
    const uint64_t before = child->transform().version();
    // Keeps the world position, so the polygon's numbers do not change, yet the version still has
    // to move because the parent and the local values did.
    child->SetParent(p1, true);
    EXPECT_NE(child->transform().version(), before);
    EXPECT_NEAR(mask->WorldPolygon()[0].x, 4.5f, 1e-5);
}

TEST_F(EngineEdges, WorldTransformsStayRightThroughReparentingAndReordering) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b", a);
    GameObject* c = GameObject::Create("c", b);
    GameObject* d = GameObject::Create("d");
    a->transform().SetLocalPosition({1, 0, 0});
    b->transform().SetLocalPosition({0, 2, 0});
    // With b at (1, 2) and turned 90 degrees, c's local (1, 0) points along y and lands at (1, 3),
    // the first expected value.
    b->transform().SetLocalRotation(90);
    c->transform().SetLocalPosition({1, 0, 0});
    d->transform().SetLocalScale({2, 2, 1});
    struct Step {
        const char* name;
        std::function<void()> change;
        Vec2 expectedC;
    };
    // The steps build on each other and cannot be reordered. Under d, b's kept local (1, 2)
    // doubles to (2, 4) and c's rotated offset (0, 1) to (0, 2), giving (2, 6); moving d by (1, 1)
    // then gives (3, 7).
    const Step steps[] = {
        {"initial", [] {}, {1, 3}},
        {"b out to the root, keeping its place", [&] { b->SetParent(nullptr, true); }, {1, 3}},
        {"a moves without b",
         [&] {
             a->transform().SetLocalPosition({9, 9, 0});
         },
         {1, 3}},
        {"b under the scaled d, keeping local values", [&] { b->SetParent(d); }, {2, 6}},
        {"c reordered among new siblings",
         [&] {
             GameObject::Create("e", b);
             c->SetAsLastSibling();
             c->SetAsFirstSibling();
         },
         {2, 6}},
        {"d moves",
         [&] {
             d->transform().SetLocalPosition({1, 1, 0});
         },
         {3, 7}},
        {"c back under a, keeping its place", [&] { c->SetParent(a, true); }, {3, 7}},
        {"d moves again without c",
         [&] {
             d->transform().SetLocalPosition({0, 0, 0});
         },
         {3, 7}},
        {"a moves with c",
         [&] {
             // a goes from x = 9 to x = 10, so c, which is its child again, shifts by exactly 1,
             // from (3, 7) to (4, 7).
             a->transform().SetLocalPosition({10, 9, 0});
         },
         {4, 7}},
    };
    for (const Step& s : steps) {
        s.change();
        const Vec3 w = c->transform().position();
        EXPECT_NEAR(w.x, s.expectedC.x, 1e-4) << s.name;
        EXPECT_NEAR(w.y, s.expectedC.y, 1e-4) << s.name;
        b->transform().position();  // leave ancestors clean and children dirty, the mixed state
    }
}

// ---- input and the frame ------------------------------------------------------------------

TEST_F(EngineEdges, APressStopsAtComponentsOfAnObjectItsFirstHandlerHid) {
    Screen::SetResolution(1080, 1920, false);
    auto* cam = GameObject::Create("camera")->AddComponent<Camera>();
    Probe* first = Make("first");
    first->gameObject()->AddComponent<Collider2D>()->size = {2, 2};
    // A second probe on the same object, so one press has two handlers to visit and the first can
    // hide the object before the second is reached.
    auto* second = first->gameObject()->AddComponent<Probe>();
    second->tag = "second";
    first->onMouseDown = [](Probe* self) { self->gameObject()->SetActive(false); };
    // The collider is 2 by 2 and its object was never moved, so a press at the world origin lands
    // inside it. The press still counts as handled although the object is hidden partway through.
    EXPECT_TRUE(Collider2D::DispatchPointerDown(cam->WorldToScreen({0, 0})));
    EXPECT_EQ(Count("first.OnMouseDown"), 1);
    EXPECT_EQ(Count("second.OnMouseDown"), 0);
}

TEST_F(EngineEdges, AFrameRunsItsPhasesInOrder) {
    World& w = World::Get();
    w.frameStartHooks.push_back([] { g_log.push_back("frame start"); });
    w.inputPhase = [] { g_log.push_back("input"); };
    w.drawPhase = [] { g_log.push_back("draw"); };
    w.frameEndHooks.push_back([] { g_log.push_back("frame end"); });
    Probe* p = Make("p");
    auto loop = []() -> Routine {
        for (;;) {
            // Waits before logging, so starting the routine adds nothing and its first line falls
            // within the measured frame.
            co_await NextFrame();
            g_log.push_back("routine");
        }
    };
    p->StartCoroutine(loop());
    // A delay of 0 still waits for the frame. If the call ran at once, its line would be wiped by
    // the clear below and be missing from the expected list.
    p->Invoke([] { g_log.push_back("delayed call"); }, 0);
    Tween::Float(
        nullptr, [] { return 0.0f; }, [](float) {}, 1, 1)
        .OnUpdate([] { g_log.push_back("tween"); });
    // Drops p's Awake and OnEnable lines, so that the comparison covers exactly one frame.
    g_log.clear();
    Frames(1);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"frame start", "input", "p.Start", "p.Update", "routine",
                                        "delayed call", "tween", "p.LateUpdate", "draw", "frame end"}));
}
