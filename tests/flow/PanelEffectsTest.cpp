// Panel and button behaviours on the fixed clock: the entrance under any time scale and after a
// delay, the slide that always comes home, the fade-out from where it stands, the wobble that stands
// straight when switched off, the spin, the click through the effects switch, and the settings switches.
#include "FlowFixture.h"
#include "audio/SoundManager.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "engine/Tween.h"
#include "shop/ThemeManager.h"
#include "ui/AdsEffect.h"
#include "ui/ButtonClick.h"
#include "ui/ClosePanel.h"
#include "ui/RotatingUI.h"
#include "ui/SettingToggle.h"
#include "ui/Settings.h"
#include "ui/ThanksPanel.h"
#include "ui/UIAppear.h"

namespace {

// Each test builds just the few objects it needs through Panel or Sound, with no game scene
// loaded, then steps the fixed clock with Frames and Seconds, 60 frames to the second.
class PanelEffectsTest : public FlowTest {
protected:
    // The time scale is a global that several tests change, and some leave changed. Without this
    // reset the next test would run at a foreign speed.
    void TearDown() override {
        Time::timeScale = 1;
        FlowTest::TearDown();
    }
    // A hidden panel carrying `T`, configured by `setup` before it wakes.
    template <class T>
    T* Panel(const std::function<void(T*)>& setup = {}) {
        T* c = nullptr;
        harness->Build([&] {
            auto* obj = GameObject::Create("Panel");
            c = obj->AddComponent<T>();
            // The setup is optional, and calling an empty std::function would throw.
            if (setup) setup(c);
        });
        return c;
    }
    // Called without music, the manager has no track to play, so the click tests hear only
    // effects. The click clip is short enough to have died away within half a second.
    SoundManager* Sound(std::vector<std::shared_ptr<AudioClip>> music = {}) {
        SoundManager* sm = nullptr;
        harness->Build([&] {
            auto* obj = GameObject::Create("SoundManager");
            sm = obj->AddComponent<SoundManager>();
            sm->originAS = GameObject::Create("Origin", obj)->AddComponent<AudioSource>();
            sm->btnClickClip = Clip("click", 0.1f);
            sm->bgClips = std::move(music);
        });
        return sm;
    }
    // Looks through the whole world, because a sound may play on a source other than the one its
    // component holds. Clips are matched by pointer, so two clips of the same length are still
    // told apart.
    static bool Playing(const std::shared_ptr<AudioClip>& clip) {
        std::vector<AudioSource*> sources;
        for (GameObject* root : World::Get().roots()) root->GetComponentsInChildren<AudioSource>(sources);
        for (AudioSource* s : sources)
            if (s->clip == clip && s->isPlaying()) return true;
        return false;
    }
};

TEST_F(PanelEffectsTest, TheEntranceTakesAQuarterSecondOfRealTimeUnderAnyTimeScale) {
    // The zero stands for a paused game: an entrance driven by scaled time would never leave its
    // starting size there.
    for (float scale : {1.0f, 2.5f, 0.2f, 0.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        Time::timeScale = scale;
        UIAppear* appear = Panel<UIAppear>();
        EXPECT_EQ(appear->transform().localScale(), (Vec3{0.8f, 0.8f, 0.8f}));
        EXPECT_EQ(appear->group()->alpha, 0.0f);
        // Eight frames are about 0.13 of the 0.25 seconds, so both the scale and the alpha must be
        // strictly between their ends.
        Frames(8);  // part-way: growing and fading in
        EXPECT_GT(appear->transform().localScale().x, 0.8f);
        EXPECT_GT(appear->group()->alpha, 0.0f);
        EXPECT_LT(appear->group()->alpha, 1.0f);
        Seconds(0.25f);
        EXPECT_EQ(appear->transform().localScale(), (Vec3{1, 1, 1}));
        EXPECT_EQ(appear->group()->alpha, 1.0f);
        appear->gameObject()->SetActive(false);
        // Shown again, it enters again.
        appear->gameObject()->SetActive(true);
        EXPECT_EQ(appear->group()->alpha, 0.0f);
        Seconds(0.3f);
        EXPECT_EQ(appear->group()->alpha, 1.0f);
        // The next scale builds its own panel, so this one is cleared away first.
        World::Get().Reset();
    }
}

// The event belongs to the end of the delay, not of the entrance. At 0.45 seconds nothing has
// happened; at 0.55 it has been raised although the quarter-second entrance has only begun; at
// 0.85 the panel is at rest and the count is still one.
TEST_F(PanelEffectsTest, TheEntranceEventWaitsForTheDelay) {
    int raised = 0;
    UIAppear* appear = Panel<UIAppear>([&](UIAppear* a) {
        a->appearDelay = 0.5f;
        a->appearEvt.AddListener([&] { ++raised; });
    });
    Seconds(0.45f);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(appear->transform().localScale(), (Vec3{0.8f, 0.8f, 0.8f}));
    Seconds(0.1f);
    EXPECT_EQ(raised, 1);
    Seconds(0.3f);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(appear->transform().localScale(), (Vec3{1, 1, 1}));
}

TEST_F(PanelEffectsTest, ASlideAlwaysEndsWhereThePanelFirstStood) {
    UIAppear* appear = Panel<UIAppear>([](UIAppear* a) {
        a->anim = AppearAnim::move;
        // For a slide the start value is an offset from the panel's own place, not a position:
        // from a home of (5, 7) the panel starts at 7 - 300 = -293.
        a->startValue = {0, -300, 0};
        a->transform().SetLocalPosition({5, 7, 0});
    });
    EXPECT_EQ(appear->transform().localPosition(), (Vec3{5, -293, 0}));
    // Hidden and shown again part-way, several times: still home at the end.
    for (int i = 0; i < 3; ++i) {
        // Five frames are a third of the slide, so the panel is hidden away from home. If it took
        // its home from wherever it stood when shown again, each round would shift the final
        // place.
        Frames(5);
        appear->gameObject()->SetActive(false);
        appear->gameObject()->SetActive(true);
    }
    Seconds(0.3f);
    EXPECT_EQ(appear->transform().localPosition(), (Vec3{5, 7, 0}));
}

TEST_F(PanelEffectsTest, AnEntranceCutOffByALevelLoadSettlesAtRest) {
    UIAppear* appear = Panel<UIAppear>();
    Frames(3);
    Tween::KillAll();  // what every level load does
    // Three frames in, the panel is still small and half transparent, and its tweens are now gone.
    // It has one frame to notice and settle, or it would stay that way.
    Frames(1);
    EXPECT_EQ(appear->transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(appear->group()->alpha, 1.0f);
}

TEST_F(PanelEffectsTest, TheExitFadesFromWhereItStandsThenHidesAndShowsOpaqueAgain) {
    CanvasGroup* group = nullptr;
    ClosePanel* close = Panel<ClosePanel>([&](ClosePanel* c) {
        group = c->gameObject()->AddComponent<CanvasGroup>();
        c->canvasGroups = {group};
    });
    Frames(1);
    EXPECT_EQ(group->alpha, 1.0f);
    // A fade that began at full opacity would flash the panel brighter first. Starting from a half
    // makes that visible: three frames later the alpha must already be below 0.5.
    group->alpha = 0.5f;
    close->_close();
    Frames(3);
    EXPECT_LT(group->alpha, 0.5f);
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_FALSE(group->interactable);  // a second tap while it leaves does nothing
    EXPECT_TRUE(close->gameObject()->activeSelf());
    Seconds(0.2f);
    EXPECT_FALSE(close->gameObject()->activeSelf());
    // Showing the panel has to undo what the exit did to the group, or it would come back
    // transparent and deaf to taps.
    close->gameObject()->SetActive(true);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable);
    // A level load in the middle of the fade still ends the exit.
    close->_close();
    Frames(2);
    Tween::KillAll();
    Frames(1);
    EXPECT_FALSE(close->gameObject()->activeSelf());
}

TEST_F(PanelEffectsTest, TheWobbleSwingsBothWaysAndStandsStraightWhenSwitchedOff) {
    AdsEffect* fx = Panel<AdsEffect>();
    float most = 0, least = 0;
    // One second of frames takes in both turning points. The angle is read once a frame and can
    // miss the exact peak, hence the tolerances below.
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        most = std::max(most, fx->transform().localRotation());
        least = std::min(least, fx->transform().localRotation());
    }
    EXPECT_NEAR(most, 20.0f, 0.5f);
    EXPECT_NEAR(least, -20.0f, 2.0f);
    Frames(7);  // mid-swing
    // If the swing happened to pass through zero here, the check after switching off would prove
    // nothing.
    ASSERT_NE(fx->transform().localRotation(), 0.0f);
    fx->SetEnabled(false);
    EXPECT_EQ(fx->transform().localRotation(), 0.0f);
    Seconds(1.0f);
    EXPECT_EQ(fx->transform().localRotation(), 0.0f);
    fx->SetEnabled(true);
    Frames(10);
    EXPECT_GT(fx->transform().localRotation(), 0.0f);
    // Hidden it straightens too; a level load does not stop it for good.
    Tween::KillAll();
    // The swing has to start anew by itself after its tween was killed; nobody switches the
    // component off and on here.
    Frames(10);
    EXPECT_GT(fx->transform().localRotation(), 0.0f);
    fx->gameObject()->SetActive(false);
    EXPECT_EQ(fx->transform().localRotation(), 0.0f);
}

TEST_F(PanelEffectsTest, TheSpinTurnsClockwiseOnGameTime) {
    RotatingUI* spin = Panel<RotatingUI>();
    Seconds(1.0f);
    // Clockwise is negative, at 45 degrees per second of game time. The next second at double
    // speed adds 90 more: -45 - 90 = -135.
    EXPECT_NEAR(spin->transform().localRotation(), -45.0f, 1.0f);
    Time::timeScale = 2;
    Seconds(1.0f);
    EXPECT_NEAR(spin->transform().localRotation(), -135.0f, 2.0f);
}

TEST_F(PanelEffectsTest, ClicksAndPanelSoundsFollowTheEffectsSwitch) {
    SoundManager* sm = Sound();
    const auto own = Clip("own", 0.2f);
    const auto thanks = Clip("thanks", 0.2f);
    Button* plain = nullptr;
    Button* custom = nullptr;
    ThanksPanel* panel = nullptr;
    harness->Build([&] {
        plain = GameObject::Create("Plain")->AddComponent<Button>();
        plain->gameObject()->AddComponent<ButtonClick>();
        custom = GameObject::Create("Custom")->AddComponent<Button>();
        custom->gameObject()->AddComponent<ButtonClick>()->sfxClip = own;
        auto* obj = GameObject::Create("Thanks");
        // Kept hidden while it is built, so that its sound is first due when the loop shows it.
        obj->SetActive(false);
        panel = obj->AddComponent<ThanksPanel>();
        panel->appearClip = thanks;
    });
    Frames(1);
    for (bool effects : {true, false}) {
        SCOPED_TRACE(effects ? "effects on" : "effects off");
        sm->SetSfx(effects);
        // Lets the clips of the round before, 0.2 seconds at most, run out. Otherwise a sound
        // started with effects on would still count as playing in the round with effects off.
        Seconds(0.5f);
        plain->Press();
        EXPECT_EQ(Playing(sm->btnClickClip), effects);
        custom->Press();
        EXPECT_EQ(Playing(own), effects);
        // With effects on, the plain button's click may still be sounding from a moment ago, so
        // silence is asked for only when they are off.
        EXPECT_FALSE(Playing(sm->btnClickClip) && !effects);
        panel->gameObject()->SetActive(true);
        EXPECT_EQ(Playing(thanks), effects);
        panel->gameObject()->SetActive(false);
    }
}

TEST_F(PanelEffectsTest, SettingSwitchesStartFromTheStoreAndWriteNothingUntilChanged) {
    const auto track = Clip("track", 30.0f);
    SoundManager* sm = Sound({track});
    struct Row {
        ESetting setting;
        const char* key;
        // The state a switch shows while nothing is stored under its key.
        bool freshOn;
    };
    const Row rows[] = {{ESetting::music, "music", true},
                        {ESetting::sfx, "sfx", true},
                        {ESetting::vibration, "vibration", true},
                        {ESetting::symbols, "symbols", false},
                        {ESetting::fastPours, "fastPours", false}};
    std::vector<SettingToggle*> toggles;
    std::vector<Text*> labels;
    int opened = 0;
    harness->Build([&] {
        auto* panel = GameObject::Create("SettingsPanel");
        // The switches are built under a hidden panel, so the listeners and labels are in place
        // before they are first shown.
        panel->SetActive(false);
        panel->AddComponent<Settings>()->openEvt.AddListener([&] { ++opened; });
        for (const Row& r : rows) {
            auto* obj = GameObject::Create(r.key, panel);
            auto* toggle = obj->AddComponent<Toggle>();
            auto* s = obj->AddComponent<SettingToggle>();
            s->eSetting = r.setting;
            // The last one has no label: it works the same.
            if (r.setting != ESetting::symbols)
                s->statusText = GameObject::Create("Status", obj)->AddComponent<Text>();
            toggle->onValueChanged.AddListener([s](bool) { s->_valueChanged(); });
            toggles.push_back(s);
            // A null goes in for the row without a label, which keeps this list in step with the
            // toggles and the rows.
            labels.push_back(s->statusText);
        }
    });
    Frames(2);
    ASSERT_NE(sm->musicSource(), nullptr);
    // Remembered to show later that opening the settings leaves the running track alone.
    AudioSource* firstTrack = sm->musicSource();
    ASSERT_TRUE(firstTrack->isPlaying());
    toggles[0]->gameObject()->parent()->SetActive(true);
    EXPECT_EQ(opened, 1);
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(toggles[i]->control()->isOn(), rows[i].freshOn) << rows[i].key;
        if (labels[i]) {
            EXPECT_EQ(labels[i]->text, rows[i].freshOn ? "On" : "Off") << rows[i].key;
        }
        EXPECT_FALSE(Prefs::HasKey(rows[i].key)) << rows[i].key << " was written by merely showing it";
    }
    EXPECT_EQ(sm->musicSource(), firstTrack);  // not restarted
    // Each switch flipped by the player stores its state and relabels.
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Changing the toggle raises onValueChanged, which calls _valueChanged as wired above;
        // that is the path that stores the state and relabels.
        toggles[i]->control()->SetIsOn(!rows[i].freshOn);
        if (labels[i]) {
            EXPECT_EQ(labels[i]->text, rows[i].freshOn ? "Off" : "On") << rows[i].key;
        }
        EXPECT_EQ(SettingToggle::Current(rows[i].setting), !rows[i].freshOn) << rows[i].key;
    }
    EXPECT_EQ(Prefs::GetInt("music"), SoundManager::kOff);
    // Symbols and fast pours start off, so the flip turned them on, and on is stored as 2021. For
    // music it is the other way round: on is stored as 0, as the last check shows.
    EXPECT_EQ(Prefs::GetInt("symbols"), 2021);
    EXPECT_EQ(Prefs::GetInt("fastPours"), 2021);
    EXPECT_FALSE(firstTrack->isPlaying());
    // Music on again: a new track starts from the beginning.
    toggles[0]->control()->SetIsOn(true);
    Frames(1);
    ASSERT_NE(sm->musicSource(), nullptr);
    EXPECT_TRUE(sm->musicSource()->isPlaying());
    EXPECT_LT(sm->musicSource()->time(), 0.1f);
    EXPECT_EQ(Prefs::GetInt("music"), 0);
}

}  // namespace
