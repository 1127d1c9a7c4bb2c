// World draw order with nested sorting groups, the draw list the frame builds, camera mapping and the
// routing of a press to the topmost collider.
#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Screen.h"
#include "engine/SortingGroup.h"
#include "engine/SpriteRenderer.h"
#include "engine/WorldRenderer.h"

namespace {
class RenderOrder : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(1080, 1920, false);
    }
    void TearDown() override {
        Screen::SetResolution(1080, 1920, false);
        EngineTest::TearDown();
    }
    static SpriteRenderer* Sprite(const std::string& name, GameObject* parent, int order) {
        GameObject* o = GameObject::Create(name, parent);
        auto* sr = o->AddComponent<SpriteRenderer>();
        sr->sortingOrder = order;
        return sr;
    }
    static GameObject* Group(const std::string& name, GameObject* parent, int order) {
        GameObject* o = GameObject::Create(name, parent);
        o->AddComponent<SortingGroup>()->sortingOrder = order;
        return o;
    }
    static std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (const auto& it : WorldRenderer::Collect())
            names.push_back(it.sprite ? it.sprite->gameObject()->name : it.particles->gameObject()->name);
        return names;
    }
    static Camera* MakeCamera(float size) {
        auto* cam = GameObject::Create("camera")->AddComponent<Camera>();
        cam->orthographicSize = size;
        return cam;
    }
};

// Counts presses on its object.
class PressCounter : public Component {
public:
    int presses = 0;
    void OnMouseDown() override { ++presses; }
};
}  // namespace

TEST_F(RenderOrder, GroupsDrawAsOneItemAtTheirOrderAndOrdersApplyInside) {
    GameObject* back = Group("back", nullptr, 3);
    Sprite("back.high", back, 100);
    Sprite("back.low", back, -1);
    GameObject* front = Group("front", nullptr, 12);
    Sprite("front.low", front, -5);
    GameObject* nested = Group("front.nested", front, 0);
    Sprite("nested.a", nested, 7);
    Sprite("nested.b", nested, -7);
    Sprite("front.one", front, 1);
    Sprite("loose.5", nullptr, 5);
    Sprite("loose.20", nullptr, 20);
    EXPECT_EQ(Order(), (std::vector<std::string>{"back.low", "back.high", "loose.5", "front.low", "nested.b",
                                                 "nested.a", "front.one", "loose.20"}));
}

TEST_F(RenderOrder, TiesGoByHierarchyAndRenderersOnTheGroupObjectAreInside) {
    GameObject* g = Group("g", nullptr, 0);
    g->AddComponent<SpriteRenderer>()->sortingOrder = 50;  // inside its own group
    Sprite("g.child", g, 50);
    Sprite("tie.first", nullptr, 0);
    Sprite("tie.second", nullptr, 0);
    auto* ps = GameObject::Create("particles")->AddComponent<ParticleSystem>();
    ps->sortingOrder = -1;
    EXPECT_EQ(Order(), (std::vector<std::string>{"particles", "g", "g.child", "tie.first", "tie.second"}));
    // Moving the group to the end of the roots moves it past the equal-order sprites.
    g->SetParent(GameObject::Create("late"));
    EXPECT_EQ(Order(), (std::vector<std::string>{"particles", "tie.first", "tie.second", "g", "g.child"}));
}

TEST_F(RenderOrder, InactiveObjectsAndDisabledComponentsDoNotDraw) {
    GameObject* g = Group("g", nullptr, 0);
    Sprite("g.a", g, 0);
    SpriteRenderer* off = Sprite("off", nullptr, 1);
    Sprite("hidden.child", GameObject::Create("hidden"), 2)->gameObject()->parent()->SetActive(false);
    off->SetEnabled(false);
    EXPECT_EQ(Order(), (std::vector<std::string>{"g.a"}));
    // A disabled group no longer gathers its contents: they sort with everything else.
    g->GetComponent<SortingGroup>()->SetEnabled(false);
    off->SetEnabled(true);
    Sprite("loose.-1", nullptr, -1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"loose.-1", "g.a", "off"}));
}

TEST_F(RenderOrder, FrameDrawListFollowsTheOrderThroughTheCamera) {
    MakeCamera(9.6f);
    SpriteRenderer* a = Sprite("a", Group("g12", nullptr, 12), -5);
    SpriteRenderer* b = Sprite("b", Group("g3", nullptr, 3), 100);
    a->color = Color(1, 0, 0);
    b->color = Color(0, 0, 1);
    a->size = b->size = {2, 1};
    a->transform().SetLocalPosition({1, 0, 0});
    App::DrawFrame();  // no renderer: builds the list only
    const DrawList& list = App::drawList();
    ASSERT_EQ(list.batches().size(), 1u);  // untextured quads share one batch
    const auto& v = list.batches()[0].vertices;
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].color, Color(0, 0, 1));  // b (group 3) first, below
    EXPECT_EQ(v[4].color, Color(1, 0, 0));
    // a: 2 x 1 units centred at (1, 0); 100 px per unit on a 1080 x 1920 screen.
    EXPECT_NEAR(v[4].pos.x, 540 + 100 * (1 - 1), 1e-3);
    EXPECT_NEAR(v[4].pos.y, 960 - 50, 1e-3);
    EXPECT_NEAR(v[6].pos.x, 540 + 100 * (1 + 1), 1e-3);
    EXPECT_NEAR(v[6].pos.y, 960 + 50, 1e-3);
}

TEST_F(RenderOrder, CameraKeepsTenPointEightUnitsAcrossEveryScreenShape) {
    struct Case {
        int w, h;
    };
    const Case cases[] = {{1080, 1920}, {1080, 2340}, {720, 1280}, {1440, 3200}, {1536, 2048}, {1080, 1080}};
    for (const Case& c : cases) {
        Screen::SetResolution(c.w, c.h, false);
        Camera* cam = MakeCamera(static_cast<float>(c.h) / c.w * 9.6f / 1.7777778f);
        cam->transform().SetPosition({0.5f, -1, -10});
        EXPECT_NEAR(cam->visibleWidth(), 10.8f, 1e-3f) << c.w << "x" << c.h;
        // The left edge of the view is 5.4 units left of the camera; the centre is mid-screen.
        EXPECT_NEAR(cam->WorldToScreen({0.5f - 5.4f, -1}).x, 0, 1e-2f);
        EXPECT_NEAR(cam->WorldToScreen({0.5f + 5.4f, -1}).x, c.w, 1e-2f);
        const Vec2 mid = cam->WorldToScreen({0.5f, -1});
        EXPECT_NEAR(mid.x, c.w / 2.0f, 1e-2f);
        EXPECT_NEAR(mid.y, c.h / 2.0f, 1e-2f);
        // y up in the world, down on screen.
        EXPECT_LT(cam->WorldToScreen({0.5f, 0}).y, mid.y);
        for (Vec2 p : {Vec2{-3.2f, 4.1f}, Vec2{2.7f, -6.0f}, Vec2{0, 0}}) {
            const Vec2 back = cam->ScreenToWorld(cam->WorldToScreen(p));
            EXPECT_NEAR(back.x, p.x, 1e-4f);
            EXPECT_NEAR(back.y, p.y, 1e-4f);
        }
        World::Get().Reset();
    }
}

TEST_F(RenderOrder, MainCameraIsTheFirstActiveOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera(5);
    Camera* second = MakeCamera(6);
    EXPECT_EQ(Camera::main(), first);
    first->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    GameObject::Destroy(second->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderOrder, ColliderShapesFollowTheTransform) {
    GameObject* o = GameObject::Create("box");
    auto* box = o->AddComponent<Collider2D>();
    box->size = {2, 1};
    box->offset = {1, 0};
    o->transform().SetLocalPosition({10, 0, 0});
    o->transform().SetLocalRotation(90);  // the 2 x 1 box now stands upright, its offset pointing up
    struct Case {
        Vec2 p;
        bool hit;
    };
    const Case boxCases[] = {{{10, 1}, true},     {{10, 1.95f}, true}, {{10.45f, 1}, true},
                             {{10.6f, 1}, false}, {{11, 0}, false},    {{10, -0.1f}, false}};
    for (const Case& c : boxCases) EXPECT_EQ(box->OverlapPoint(c.p), c.hit) << c.p.x << "," << c.p.y;

    auto* tri = GameObject::Create("tri")->AddComponent<Collider2D>();
    tri->polygon = {{0, 0}, {2, 0}, {0, 2}};
    tri->transform().SetLocalScale({2, 2, 1});
    const Case triCases[] = {
        {{1, 1}, true}, {{3.9f, 0.05f}, true}, {{2.5f, 2.5f}, false}, {{-0.1f, 1}, false}};
    for (const Case& c : triCases) EXPECT_EQ(tri->OverlapPoint(c.p), c.hit) << c.p.x << "," << c.p.y;
    tri->transform().SetLocalScale({0, 2, 1});
    EXPECT_FALSE(tri->OverlapPoint({0, 0}));
}

TEST_F(RenderOrder, PressGoesToTheTopmostEnabledCollider) {
    MakeCamera(9.6f);
    // Two overlapping tubes: the upper row at order 3 with a high inner order, the lower row at 12.
    auto makeTube = [](const std::string& name, int groupOrder, int spriteOrder) {
        GameObject* t = Group(name, nullptr, groupOrder);
        t->AddComponent<Collider2D>()->size = {2, 4};
        Sprite(name + ".glass", t, spriteOrder);
        return t->AddComponent<PressCounter>();
    };
    PressCounter* upper = makeTube("upper", 3, 100);
    PressCounter* lower = makeTube("lower", 12, -5);
    PressCounter* lowerSibling = lower->gameObject()->AddComponent<PressCounter>();
    const Vec2 centre = Camera::main()->WorldToScreen({0, 0});

    EXPECT_EQ(Collider2D::TopmostAt({0, 0})->gameObject(), lower->gameObject());
    EXPECT_TRUE(Collider2D::DispatchPointerDown(centre));
    EXPECT_EQ(upper->presses, 0);
    EXPECT_EQ(lower->presses, 1);
    EXPECT_EQ(lowerSibling->presses, 1);

    // A disabled component on the hit object hears nothing; a disabled collider lets the press through.
    lowerSibling->SetEnabled(false);
    EXPECT_TRUE(Collider2D::DispatchPointerDown(centre));
    EXPECT_EQ(lower->presses, 2);
    EXPECT_EQ(lowerSibling->presses, 1);
    lower->GetComponent<Collider2D>()->SetEnabled(false);
    EXPECT_TRUE(Collider2D::DispatchPointerDown(centre));
    EXPECT_EQ(upper->presses, 1);
    upper->gameObject()->SetActive(false);
    EXPECT_FALSE(Collider2D::DispatchPointerDown(centre));
    EXPECT_FALSE(Collider2D::DispatchPointerDown(Camera::main()->WorldToScreen({3, 0})));
}

TEST_F(RenderOrder, EqualOrdersGoToTheLaterObjectAndLooseRenderersCompeteByOrder) {
    MakeCamera(9.6f);
    auto make = [](const std::string& name, int order) {
        SpriteRenderer* sr = Sprite(name, nullptr, order);
        sr->gameObject()->AddComponent<Collider2D>();
        return sr->gameObject();
    };
    GameObject* a = make("a", 4);
    GameObject* b = make("b", 4);
    EXPECT_EQ(Collider2D::TopmostAt({0, 0})->gameObject(), b);
    a->GetComponent<SpriteRenderer>()->sortingOrder = 5;
    EXPECT_EQ(Collider2D::TopmostAt({0, 0})->gameObject(), a);
    // A collider in a group at 3 loses to a loose sprite at 4 whatever its inner order.
    GameObject* g = Group("g", nullptr, 3);
    GameObject* inner = GameObject::Create("inner", g);
    inner->AddComponent<SpriteRenderer>()->sortingOrder = 1000;
    inner->AddComponent<Collider2D>();
    EXPECT_EQ(Collider2D::TopmostAt({0, 0})->gameObject(), a);
    g->GetComponent<SortingGroup>()->sortingOrder = 6;
    EXPECT_EQ(Collider2D::TopmostAt({0, 0})->gameObject(), inner);
}

TEST_F(RenderOrder, ColliderOnARootTakesTheOrderOfThePicturesBelowIt) {
    MakeCamera(9.6f);
    // As a tube is built: the collider on the root, everything drawn in a sorting group on a child.
    auto makeTube = [](const std::string& name, int order) {
        GameObject* root = GameObject::Create(name);
        root->AddComponent<Collider2D>()->size = {2, 4};
        GameObject* body = Group(name + ".body", root, order);
        Sprite(name + ".glass", body, 0);
        return root;
    };
    GameObject* front = makeTube("front", 12);
    GameObject* back = makeTube("back", 3);
    EXPECT_EQ(Collider2D::TopmostAt({0, 0})->gameObject(), front);
    front->FindChild("front.body")->GetComponent<SortingGroup>()->sortingOrder = 2;
    EXPECT_EQ(Collider2D::TopmostAt({0, 0})->gameObject(), back);
    // A collider with nothing drawn loses to one that is, wherever it stands in the hierarchy.
    GameObject::Create("invisible")->AddComponent<Collider2D>()->size = {10, 10};
    EXPECT_EQ(Collider2D::TopmostAt({0, 0})->gameObject(), back);
    EXPECT_EQ(Collider2D::TopmostAt({4, 0})->gameObject()->name, "invisible");
}

TEST_F(RenderOrder, SpriteTweensReachTheirTargetsAndEndWithTheRenderer) {
    SpriteRenderer* sr = Sprite("s", nullptr, 0);
    sr->color = Color(1, 1, 1, 1);
    SpriteRenderer::DOSize(sr, {7.1f, 0.5f}, 0.5f).SetEase(Ease::Linear);
    SpriteRenderer::DOColor(sr, Color(1, 0, 0, 1), 0.5f);
    Frames(15);
    EXPECT_NEAR(sr->size.x, 4.05f, 1e-3f);
    EXPECT_NEAR(sr->size.y, 0.75f, 1e-3f);
    Frames(15);
    EXPECT_EQ(sr->size, Vec2(7.1f, 0.5f));
    EXPECT_EQ(sr->color, Color(1, 0, 0, 1));
    SpriteRenderer::DOFade(sr, 0, 1);
    Frames(61);  // sixty float steps of 1/60 fall a hair short of one second
    EXPECT_FLOAT_EQ(sr->color.a, 0);
    EXPECT_FLOAT_EQ(sr->color.r, 1);
    SpriteRenderer::DOSize(sr, {1, 1}, 1);
    GameObject::Destroy(sr->gameObject());
    Frames(2);  // the tween notices its target is gone and ends without touching it
    EXPECT_EQ(Tween::ActiveCount(), 0);
    EXPECT_FALSE(SpriteRenderer::DOSize(nullptr, {1, 1}, 1).IsActive());
}
