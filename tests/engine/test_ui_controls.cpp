// Controls: slider clamping and dragging, toggle groups, input field editing and focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"
#include "test_ui_fixture.h"

class UiControls : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        EventSystem::worldPressHandler = [](Vec2) { return true; };
        canvas = MakeCanvas();
    }
    // A 600 x 40 slider centred on the canvas with a fill area and fill.
    Slider* MakeSlider() {
        GameObject* go = MakeBox(canvas, "Slider", {0, 0}, {600, 40});
        go->AddComponent<Image>();
        GameObject* area = GameObject::Create("Fill Area", go);
        RectTransform::Of(area);
        GameObject* fill = GameObject::Create("Fill", area);
        auto* frt = RectTransform::Of(fill);
        fill->AddComponent<Image>()->raycastTarget = false;
        auto* s = go->AddComponent<Slider>();
        s->fillRect = frt;
        return s;
    }
    Toggle* MakeToggle(const char* name, Vec2 pos, ToggleGroup* group) {
        GameObject* go = MakeBox(canvas, name, pos, {100, 100});
        go->AddComponent<Image>();
        GameObject* mark = MakeBox(go, "Mark", {0, 0}, {60, 60});
        auto* markImg = mark->AddComponent<Image>();
        auto* t = go->AddComponent<Toggle>();
        t->graphic = markImg;
        t->SetGroup(group);
        return t;
    }
    GameObject* canvas = nullptr;
};

TEST_F(UiControls, SliderClampsAndNotifiesOnChangeOnly) {
    Slider* s = MakeSlider();
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    struct Case {
        float minV, maxV;
        bool whole;
        float set, expect;
    };
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f},   {0, 1, false, 2.0f, 1.0f},   {0, 1, false, -3.0f, 0.0f},
        {0, 2021, true, 10.6f, 11.0f}, {0, 2021, true, 5000, 2021}, {10, 20, false, 0, 10},
    };
    for (const Case& c : cases) {
        s->minValue = c.minV;
        s->maxValue = c.maxV;
        s->wholeNumbers = c.whole;
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expect) << c.set << " in [" << c.minV << ", " << c.maxV << "]";
    }
    seen.clear();
    s->SetValue(10);  // already clamped to 10: no change, no notification
    EXPECT_TRUE(seen.empty());
    s->maxValue = 100;
    s->minValue = 0;
    s->SetValue(25);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0], 25);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.25f);
    s->SetValueWithoutNotify(50);
    EXPECT_EQ(seen.size(), 1u);
    // Lowering the maximum below the value clamps what is read.
    s->maxValue = 40;
    EXPECT_FLOAT_EQ(s->value(), 40);
    // The fill follows the value.
    s->SetValue(10);
    Frames(1);
    EXPECT_FLOAT_EQ(s->fillRect->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(s->fillRect->anchorMin.x, 0.0f);
}

TEST_F(UiControls, SliderFollowsThePointerOnlyWhenInteractable) {
    Slider* s = MakeSlider();
    Frames(1);
    // The track spans canvas x 240..840.
    Input::QueuePointerDown(Screen({390, 960}));
    Frames(1);
    EXPECT_NEAR(s->value(), 0.25f, 1e-3f);
    Input::QueuePointerMove(Screen({990, 900}));  // past the end, off the bar: clamps to the end
    Frames(1);
    EXPECT_NEAR(s->value(), 1.0f, 1e-3f);
    Input::QueuePointerUp(Screen({990, 900}));
    Frames(1);

    // As a progress bar it ignores the pointer.
    s->interactable = false;
    s->transition = Selectable::Transition::None;
    Input::QueuePointerDown(Screen({540, 960}));
    Input::QueuePointerMove(Screen({300, 960}));
    Input::QueuePointerUp(Screen({300, 960}));
    Frames(1);
    EXPECT_NEAR(s->value(), 1.0f, 1e-3f);
    EXPECT_EQ(s->GetComponent<Image>()->tint(), Color::White());
}

TEST_F(UiControls, ToggleGroupKeepsOneOn) {
    GameObject* gObj = GameObject::Create("Tabs", canvas);
    auto* group = gObj->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle("A", {-200, 0}, group);
    Toggle* b = MakeToggle("B", {0, 0}, group);
    Toggle* c = MakeToggle("C", {200, 0}, group);
    std::vector<std::string> log;
    for (auto [t, n] : {std::pair{a, "A"}, std::pair{b, "B"}, std::pair{c, "C"}})
        t->onValueChanged.AddListener(
            [&log, n = std::string(n)](bool on) { log.push_back(n + (on ? "+" : "-")); });

    Frames(1);  // the group's Start switches its first toggle on
    EXPECT_TRUE(a->isOn());
    EXPECT_EQ(log, (std::vector<std::string>{"A+"}));
    EXPECT_EQ(a->graphic->markAlpha(), 1.0f);
    EXPECT_EQ(b->graphic->markAlpha(), 0.0f);

    log.clear();
    Tap(AtCentre({0, 0}));
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn());
    EXPECT_FALSE(c->isOn());
    // The others switch off before the new one reports itself.
    EXPECT_EQ(log, (std::vector<std::string>{"A-", "B+"}));
    EXPECT_EQ(a->graphic->markAlpha(), 0.0f);
    EXPECT_EQ(b->graphic->markAlpha(), 1.0f);

    log.clear();
    Tap(AtCentre({0, 0}));  // tapping the one that is on: stays on
    EXPECT_TRUE(b->isOn());
    EXPECT_TRUE(log.empty());
    b->SetIsOn(false);  // from code too
    EXPECT_TRUE(b->isOn());

    c->SetIsOn(true);  // from code: same exclusivity
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{c});

    group->allowSwitchOff = true;
    Tap(AtCentre({200, 0}));
    EXPECT_FALSE(c->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());

    // A toggle without a group flips freely.
    Toggle* solo = MakeToggle("Solo", {0, 400}, nullptr);
    Frames(1);
    Tap(AtCentre({0, 400}));
    EXPECT_TRUE(solo->isOn());
    Tap(AtCentre({0, 400}));
    EXPECT_FALSE(solo->isOn());
}

TEST_F(UiControls, InputFieldTyping) {
    GameObject* go = MakeBox(canvas, "Field", {0, 0}, {400, 80});
    go->AddComponent<Image>();
    GameObject* label = MakeBox(go, "Text", {0, 0}, {380, 70});
    auto* text = label->AddComponent<Text>();
    GameObject* hint = MakeBox(go, "Placeholder", {0, 0}, {380, 70});
    auto* placeholder = hint->AddComponent<Text>();
    placeholder->text = "count";
    auto* field = go->AddComponent<InputField>();
    field->textComponent = text;
    field->placeholder = placeholder;
    field->contentType = InputField::ContentType::IntegerNumber;
    field->characterLimit = 3;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
    Frames(1);
    EXPECT_TRUE(placeholder->enabled());

    // Typing before focus does nothing.
    Input::QueueText("9");
    Frames(1);
    EXPECT_EQ(field->text(), "");

    Tap(AtCentre());
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(EventSystem::wantsTextInput());
    EXPECT_FALSE(placeholder->enabled());
    Input::QueueText("1a2");
    Frames(1);
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(text->text, "12|");
    Input::QueueText("-345");  // a minus only leads; the limit keeps three characters
    Frames(1);
    EXPECT_EQ(field->text(), "123");
    Input::QueueKeyDown(Key::Backspace);
    Frames(1);
    EXPECT_EQ(field->text(), "12");
    Input::QueueKeyDown(Key::Return);
    Frames(1);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"12"}));
    EXPECT_EQ(text->text, "12");

    // A press elsewhere ends editing; Escape restores the text from before.
    Tap(AtCentre());
    Input::QueueText("7");
    Frames(1);
    EXPECT_EQ(field->text(), "127");
    Tap(AtCentre({0, 500}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.back(), "127");
    Tap(AtCentre());
    Input::QueueKeyDown(Key::Backspace);
    Frames(1);
    Input::QueueKeyDown(Key::Escape);
    Frames(1);
    EXPECT_EQ(field->text(), "127");
    EXPECT_EQ(ended.size(), 3u);

    // Text set from code is filtered the same way.
    field->SetText("x42");
    EXPECT_EQ(field->text(), "42");
    field->contentType = InputField::ContentType::Standard;
    field->characterLimit = 0;
    field->SetText("héllo wörld");
    EXPECT_EQ(field->text(), "héllo wörld");
    Tap(AtCentre());
    Input::QueueKeyDown(Key::Backspace);
    Input::QueueKeyDown(Key::Backspace);
    Frames(1);
    EXPECT_EQ(field->text(), "héllo wör");

    // Hiding the field mid-edit ends editing without a report (its scene may be going away).
    go->SetActive(false);
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(EventSystem::wantsTextInput());
    EXPECT_EQ(ended.size(), 3u);
}
