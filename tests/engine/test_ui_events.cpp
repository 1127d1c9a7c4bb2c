// Pointer routing: UI before world, topmost element, CanvasGroup rules, click rules, several events a frame.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/CanvasGroup.h"
#include "engine/Collider2D.h"
#include "engine/Image.h"
#include "test_ui_fixture.h"

class UiEvents : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        EventSystem::worldPressHandler = [this](Vec2 p) {
            worldPresses.push_back(p);
            return true;
        };
        canvas = MakeCanvas();
    }
    // A 200 x 100 button centred at `pos` (canvas offset from the centre) that counts its clicks.
    Button* MakeButton(GameObject* parent, const char* name, Vec2 pos, int* clicks) {
        GameObject* go = MakeBox(parent, name, pos, {200, 100});
        go->AddComponent<Image>();
        auto* b = go->AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    std::vector<Vec2> worldPresses;
    GameObject* canvas = nullptr;
};

TEST_F(UiEvents, UiPressBeatsTheWorldBehindIt) {
    int clicks = 0;
    MakeButton(canvas, "Btn", {0, 0}, &clicks);
    Tap(AtCentre());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(worldPresses.empty());
    EXPECT_FALSE(EventSystem::lastPressReachedWorld());
    EXPECT_EQ(EventSystem::lastPressTarget()->name, "Btn");

    Tap(AtCentre({0, 400}));  // empty canvas: goes to the world, with its screen position
    ASSERT_EQ(worldPresses.size(), 1u);
    EXPECT_EQ(worldPresses[0], AtCentre({0, 400}));
    EXPECT_TRUE(EventSystem::lastPressReachedWorld());
    EXPECT_EQ(EventSystem::lastPressTarget(), nullptr);
    EXPECT_EQ(clicks, 1);
}

namespace {
struct PressCounter : Component {
    int presses = 0;
    bool overUi = true;
    void OnMouseDown() override {
        ++presses;
        overUi = EventSystem::IsPointerOverUI();
    }
};
}  // namespace

TEST_F(UiEvents, UiPressBeatsARealColliderBehindIt) {
    EventSystem::Reset();  // the engine's own route to the world colliders
    GameObject::Create("Camera")->AddComponent<Camera>();
    GameObject* tube = GameObject::Create("Tube");
    tube->AddComponent<Collider2D>()->size = {2, 2};
    auto* counter = tube->AddComponent<PressCounter>();

    Tap(AtCentre());  // nothing on the canvas yet: the collider gets it
    EXPECT_EQ(counter->presses, 1);
    EXPECT_FALSE(counter->overUi);

    int clicks = 0;
    Button* b = MakeButton(canvas, "Btn", {0, 0}, &clicks);
    Tap(AtCentre());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(counter->presses, 1);

    b->gameObject()->SetActive(false);
    Tap(AtCentre());
    EXPECT_EQ(counter->presses, 2);
}

TEST_F(UiEvents, PointerOverUiFollowsWhatCanBeHit) {
    GameObject* panel = MakeBox(canvas, "Panel", {0, 0}, {400, 400});
    auto* img = panel->AddComponent<Image>();
    auto* group = panel->AddComponent<CanvasGroup>();
    struct Case {
        const char* name;
        bool active, raycastTarget, blocks, enabled;
        float groupAlpha, colorAlpha;
        bool expectOver;
    };
    const Case cases[] = {
        {"plain", true, true, true, true, 1, 1, true},
        {"invisible colour still blocks", true, true, true, true, 1, 0, true},
        {"not a raycast target", true, false, true, true, 1, 1, false},
        {"inactive", false, true, true, true, 1, 1, false},
        {"group lets presses through", true, true, false, true, 1, 1, false},
        {"group fully transparent", true, true, true, true, 0, 1, false},
        {"group half transparent", true, true, true, true, 0.5f, 1, true},
        {"graphic disabled", true, true, true, false, 1, 1, false},
    };
    for (const Case& c : cases) {
        panel->SetActive(c.active);
        img->raycastTarget = c.raycastTarget;
        img->SetEnabled(c.enabled);
        img->color.a = c.colorAlpha;
        group->blocksRaycasts = c.blocks;
        group->alpha = c.groupAlpha;
        Input::QueuePointerMove(AtCentre({150, 150}));
        Frames(1);
        EXPECT_EQ(EventSystem::IsPointerOverUI(), c.expectOver) << c.name;
        EXPECT_FALSE(EventSystem::IsPointerOverUI(AtCentre({250, 0}))) << c.name << " (outside)";
    }
}

TEST_F(UiEvents, TopmostElementTakesThePress) {
    int first = 0, second = 0, onTop = 0;
    MakeButton(canvas, "First", {0, 0}, &first);
    MakeButton(canvas, "Second", {50, 0}, &second);  // later sibling, overlapping: drawn on top
    Tap(AtCentre({40, 0}));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    Tap(AtCentre({-80, 0}));  // only the first lies there
    EXPECT_EQ(first, 1);

    // Canvases stack by sorting order first, hierarchy order second.
    GameObject* other = MakeCanvas("Other", -1);
    MakeButton(other, "Popup", {0, 0}, &onTop);
    Tap(AtCentre({40, 0}));
    EXPECT_EQ(onTop, 0);
    EXPECT_EQ(second, 2);
    other->GetComponent<Canvas>()->sortingOrder = 5;
    Tap(AtCentre({40, 0}));
    EXPECT_EQ(onTop, 1);
    EXPECT_EQ(second, 2);

    // A child with no handler of its own passes the press to its parent button.
    GameObject* label = MakeBox(other->FindChild("Popup"), "Label", {0, 0}, {100, 40});
    label->AddComponent<Image>();
    Tap(AtCentre());
    EXPECT_EQ(onTop, 2);
    EXPECT_EQ(EventSystem::lastPressTarget(), label);
}

TEST_F(UiEvents, NonInteractableControlsTakeThePressButDoNotClick) {
    int clicks = 0;
    Button* b = MakeButton(canvas, "Btn", {0, 0}, &clicks);
    b->interactable = false;
    Tap(AtCentre());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(worldPresses.empty());  // still UI: the world behind does not get it

    b->interactable = true;
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_FALSE(b->IsInteractable());
    Tap(AtCentre());
    EXPECT_EQ(clicks, 0);

    // A group that ignores its parents restores interaction below it.
    auto* own = b->gameObject()->AddComponent<CanvasGroup>();
    own->ignoreParentGroups = true;
    Tap(AtCentre());
    EXPECT_EQ(clicks, 1);

    // blocksRaycasts off: the press goes through the button to the world.
    own->blocksRaycasts = false;
    Tap(AtCentre());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(worldPresses.size(), 1u);
}

TEST_F(UiEvents, ClickNeedsReleaseOverThePressedButton) {
    int a = 0, b = 0;
    MakeButton(canvas, "A", {-300, 0}, &a);
    MakeButton(canvas, "B", {300, 0}, &b);

    Input::QueuePointerDown(AtCentre({-300, 0}));
    Frames(1);
    Input::QueuePointerMove(AtCentre({300, 0}));
    Input::QueuePointerUp(AtCentre({300, 0}));
    Frames(1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    // Sliding off and back on before releasing still clicks.
    Input::QueuePointerDown(AtCentre({-300, 0}));
    Input::QueuePointerMove(AtCentre({0, 0}));
    Frames(1);
    Input::QueuePointerMove(AtCentre({-290, 10}));
    Frames(1);
    Input::QueuePointerUp(AtCentre({-290, 10}));
    Frames(1);
    EXPECT_EQ(a, 1);

    // Press and release in one frame, twice in the same frame: two clicks, none lost.
    Input::QueuePointerDown(AtCentre({300, 0}));
    Input::QueuePointerUp(AtCentre({300, 0}));
    Input::QueuePointerDown(AtCentre({300, 0}));
    Input::QueuePointerUp(AtCentre({300, 0}));
    Frames(1);
    EXPECT_EQ(b, 2);
}

TEST_F(UiEvents, PressOnUiThenWorldInOneFrameRoutesEach) {
    int clicks = 0;
    MakeButton(canvas, "Btn", {0, 0}, &clicks);
    // During the world press, the pointer-over query answers for that press, not the frame's last one.
    bool overAtWorldPress = true;
    EventSystem::worldPressHandler = [&](Vec2) {
        overAtWorldPress = EventSystem::IsPointerOverUI();
        return true;
    };
    Input::QueuePointerDown(AtCentre({0, 500}));
    Input::QueuePointerUp(AtCentre({0, 500}));
    Input::QueuePointerDown(AtCentre());
    Input::QueuePointerUp(AtCentre());
    Frames(1);
    EXPECT_FALSE(overAtWorldPress);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, ClickHandlersMayHideTheirButton) {
    int clicks = 0;
    Button* b = MakeButton(canvas, "Btn", {0, 0}, &clicks);
    b->onClick.AddListener([b] { b->gameObject()->SetActive(false); });
    Tap(AtCentre());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    Tap(AtCentre());  // hidden: the press goes to the world
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(worldPresses.size(), 1u);
}

TEST_F(UiEvents, TintAndPressScaleFollowTheState) {
    int clicks = 0;
    Button* b = MakeButton(canvas, "Btn", {0, 0}, &clicks);
    auto* img = b->GetComponent<Image>();
    auto* rt = b->GetComponent<RectTransform>();
    Frames(1);
    EXPECT_EQ(img->tint(), b->colors.normalColor);
    Input::QueuePointerDown(AtCentre());
    Frames(12);
    EXPECT_EQ(img->tint(), b->colors.pressedColor);
    EXPECT_FLOAT_EQ(rt->drawScale, b->pressedScale);
    // The hit area keeps its size while the button is drawn smaller.
    EXPECT_TRUE(EventSystem::IsPointerOverUI(AtCentre({99, 0})));
    Input::QueuePointerUp(AtCentre());
    Frames(12);
    EXPECT_EQ(img->tint(), b->colors.normalColor);
    EXPECT_FLOAT_EQ(rt->drawScale, 1.0f);
    b->interactable = false;
    Frames(12);
    EXPECT_EQ(img->tint(), b->colors.disabledColor);
}

TEST_F(UiEvents, InputStateWithinOneFrame) {
    Input::QueuePointerDown({10, 20});
    Input::QueuePointerUp({30, 40});
    Input::QueueKeyDown(Key::R);
    Input::QueueText("ab");
    Input::QueueText("c");
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButton(0));  // a tap counts as held in its frame
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::mousePosition(), Vec2(30, 40));
    EXPECT_TRUE(Input::GetKeyDown(Key::R));
    EXPECT_FALSE(Input::GetKeyDown(Key::N));
    EXPECT_EQ(Input::inputString(), "abc");
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKeyDown(Key::R));
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_EQ(Input::mousePosition(), Vec2(30, 40));

    Input::QueuePointerDown({5, 5});
    Frames(1);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    Input::ResetAll();
    EXPECT_FALSE(Input::GetMouseButton(0));
}
