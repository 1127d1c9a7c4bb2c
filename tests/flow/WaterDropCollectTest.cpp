// The level's drop counter: each colour pays once per level, drops start at a drawn offset and fly to
// where the icon is at launch, the pool only grows while every drop is busy, and Reset cancels drops
// in flight. Also the balance label, which follows the store only while it is shown.
#include "FlowFixture.h"
#include "audio/SoundManager.h"
#include "currency/FlyingWaterDrop.h"
#include "currency/WaterDropCollect.h"
#include "currency/WaterDropUI.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "levels/DataManager.h"

namespace {

// Launches drops and steps frames to follow them from the tube to the counter, then checks the
// balance label separately. CompleteTube asks CollectColor whether a colour still pays and, if so,
// calls Generate four times; the tests then read the amount, the label and the pool. A trip takes
// 0.9 s, so what is read depends on how many frames have run since the launch. The label's tests
// use a store of their own and count the listeners on its change event.
class WaterDropCollectTest : public FlowTest {
protected:
    // With fixedTarget the icon's position comes from the `target` member, read at each call, so a
    // test can move it between launches. Without it the collector works the position out from the
    // canvas and the camera.
    void Make(bool fixedTarget = true) {
        harness->Build([&] {
            auto* camObj = GameObject::Create("Main Camera");
            camObj->AddComponent<Camera>()->orthographicSize = 9.6f;
            auto* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<Canvas>();
            auto* iconObj = GameObject::Create("DropIcon", canvas);
            iconRect = iconObj->AddComponent<RectTransform>();
            iconRect->sizeDelta = {80, 80};
            iconRect->anchoredPosition = {270, 480};
            auto* icon = iconObj->AddComponent<Image>();
            auto* text = GameObject::Create("DropCount", canvas)->AddComponent<Text>();

            auto* soundObj = GameObject::Create("Sound");
            sound = soundObj->AddComponent<SoundManager>();
            sound->originAS = GameObject::Create("Origin", soundObj)->AddComponent<AudioSource>();

            auto* obj = GameObject::Create("WaterDropCollect");
            collect = obj->AddComponent<WaterDropCollect>();
            collect->text = text;
            collect->icon = icon;
            collect->collectClip = clip;
            collect->dropParent = GameObject::Create("Drops");
            // A new drop is built inactive, because an active drop counts as in flight.
            collect->flyingWaterDropPrefab.builder = [](GameObject* parent) {
                auto* drop = GameObject::Create("FlyingWaterDrop", parent);
                drop->SetActive(false);
                return drop->AddComponent<FlyingWaterDrop>();
            };
            if (fixedTarget) collect->iconWorldPosition = [this] { return target; };
        });
        // Every test starts as a level does, with an empty counter, a hidden icon and no colour
        // paid.
        collect->Reset();
    }
    // A completed tube pays its colour's four drops, as the tube does it.
    void CompleteTube(int colorID, Vec2 at) {
        // CollectColor also marks the colour as paid, so a second call for it before the next
        // Reset returns false and no drop is launched.
        if (!collect->CollectColor(colorID)) return;
        for (int i = 0; i < 4; ++i) collect->Generate(at);
    }
    int Active() const {
        int n = 0;
        for (auto* d : collect->flyingWaterDropPool) n += d->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }

    std::shared_ptr<AudioClip> clip = Clip("collect", 0.2f);
    RectTransform* iconRect = nullptr;
    SoundManager* sound = nullptr;
    WaterDropCollect* collect = nullptr;
    Vec2 target{2.0f, 8.0f};
};

TEST_F(WaterDropCollectTest, AColourPaysOncePerLevelEvenAfterARewind) {
    Make();
    CompleteTube(3, {0, 0});
    Seconds(1.0f);
    EXPECT_EQ(collect->collectAmount(), 4);
    // A rewind broke the tube up and the player completed it again: no new drops.
    CompleteTube(3, {0, 0});
    // No frame has run since the second completion, so a drop launched by it would still be active
    // here.
    EXPECT_EQ(Active(), 0);
    CompleteTube(5, {1, 0});
    Seconds(1.0f);
    EXPECT_EQ(collect->collectAmount(), 8);
    EXPECT_EQ(collect->text->text, "8");

    // The next level pays every colour again.
    collect->Reset();
    EXPECT_TRUE(collect->CollectColor(3));
}

TEST_F(WaterDropCollectTest, CounterStartsEmptyAndTheIconAppearsWithTheFirstDrop) {
    Make();
    Frames(1);
    EXPECT_EQ(collect->text->text, "");
    EXPECT_FALSE(collect->icon->gameObject()->activeSelf());
    collect->Generate({0, 0});
    // At 60 frames a second the 0.9 s trip takes 54 frames; after 53 the drop has not landed and
    // the counter must still be empty.
    Frames(53);
    EXPECT_EQ(collect->text->text, "");
    Frames(1);  // 0.3 s growth + 0.6 s flight
    EXPECT_EQ(collect->text->text, "1");
    EXPECT_TRUE(collect->icon->gameObject()->activeSelf());
    // The collect sound plays through the sound manager.
    ASSERT_NE(sound->poolSize(), 0u);
    EXPECT_EQ(sound->originAS->clip, clip);
    EXPECT_TRUE(sound->originAS->isPlaying());
}

TEST_F(WaterDropCollectTest, DropsStartNearTheTubeAndFlyToWhereTheIconWasAtLaunch) {
    Make();
    const Vec2 from{-1.0f, -2.0f};
    // No frame runs between the launches, so no drop becomes free for reuse: the pool ends with 40
    // drops, each still at its starting point.
    for (int i = 0; i < 40; ++i) collect->Generate(from);
    for (auto* d : collect->flyingWaterDropPool) {
        const Vec3 p = d->transform().position();
        EXPECT_GE(p.x, from.x - 0.25f);
        EXPECT_LE(p.x, from.x + 0.25f);
        EXPECT_GE(p.y, from.y - 0.2f);
        EXPECT_LE(p.y, from.y + 0.2f);
    }
    const Vec2 launchTarget = target;
    // A drop that looked the icon up again during its flight would end at (-4, -4) instead of the
    // launch target.
    target = {-4.0f, -4.0f};  // the icon moves after launch
    Frames(60);
    EXPECT_EQ(collect->collectAmount(), 40);
    // Landed drops stay in the pool where they stopped, so their end points can still be read.
    for (auto* d : collect->flyingWaterDropPool) {
        const Vec3 p = d->transform().position();
        EXPECT_FLOAT_EQ(p.x, launchTarget.x);
        EXPECT_FLOAT_EQ(p.y, launchTarget.y);
    }
}

TEST_F(WaterDropCollectTest, TheStartOffsetDrawsXThenY) {
    Make();
    const Vec2 from{-1.0f, -2.0f};
    for (uint64_t seed : {1u, 7u, 12345u}) {
        // A second generator with the same seed foretells the offsets. The two draws are separate
        // statements because their order matters: swapping them, or drawing anything else first,
        // would give other values.
        Rng expected(seed);
        const float dx = expected.Range(-0.25f, 0.25f);
        const float dy = expected.Range(-0.2f, 0.2f);
        Random::Seed(seed);
        collect->Generate(from);
        // Earlier drops are still in flight, so each launch adds a new one at the end of the pool.
        const Vec3 p = collect->flyingWaterDropPool.back()->transform().position();
        EXPECT_FLOAT_EQ(p.x, from.x + dx) << seed;
        EXPECT_FLOAT_EQ(p.y, from.y + dy) << seed;
    }
}

TEST_F(WaterDropCollectTest, TheTargetIsTheIconSeenThroughTheMainCamera) {
    Make(false);
    // 1080 x 1920 with a 9.6 camera: 100 px a unit; the icon sits 270 right and 480 up of centre.
    const Vec2 p = collect->IconWorldPosition();
    EXPECT_NEAR(p.x, 2.7f, 1e-3f);
    EXPECT_NEAR(p.y, 4.8f, 1e-3f);
    // Half the screen left and down is its bottom-left corner: -540 / 100 = -5.4 and -960 / 100 =
    // -9.6.
    iconRect->anchoredPosition = {-540, -960};
    const Vec2 q = collect->IconWorldPosition();
    EXPECT_NEAR(q.x, -5.4f, 1e-3f);
    EXPECT_NEAR(q.y, -9.6f, 1e-3f);
}

TEST_F(WaterDropCollectTest, PoolGrowsOnlyWhileEveryDropIsInFlight) {
    Make();
    CompleteTube(0, {0, 0});
    EXPECT_EQ(collect->flyingWaterDropPool.size(), 4u);
    Seconds(1.0f);
    EXPECT_EQ(Active(), 0);
    CompleteTube(1, {0, 0});
    EXPECT_EQ(collect->flyingWaterDropPool.size(), 4u);  // all reused
    // Colour 1's drops have just taken all four and no frame has run, so colour 2 needs four more:
    // 4 + 4 = 8.
    CompleteTube(2, {0, 0});
    EXPECT_EQ(collect->flyingWaterDropPool.size(), 8u);
    Seconds(1.0f);
    collect->Reset();
    CompleteTube(0, {0, 0});
    EXPECT_EQ(collect->flyingWaterDropPool.size(), 8u);  // never shrinks, reused after a reset too
}

TEST_F(WaterDropCollectTest, ResetCancelsDropsInFlight) {
    Make();
    CompleteTube(0, {0, 0});
    CompleteTube(1, {0, 0});
    // 30 frames are 0.5 s: the 0.3 s growth is over and 0.2 s of the 0.6 s flight has passed.
    Frames(30);  // mid-flight
    EXPECT_EQ(Active(), 8);
    collect->Reset();
    EXPECT_EQ(Active(), 0);
    // Far longer than the 0.4 s left to fly, so a drop that survived the reset would have landed
    // and raised the counter.
    Seconds(2.0f);
    EXPECT_EQ(collect->collectAmount(), 0);
    EXPECT_EQ(collect->text->text, "");
    EXPECT_FALSE(collect->icon->gameObject()->activeSelf());
}

// Pairs one balance label with a store, so the listener count on the store's event tells whether
// the label is subscribed.
class WaterDropUITest : public FlowTest {
protected:
    void Make() {
        harness->Build([&] {
            // The store without its library load (which would need the start scene's services).
            data = GameObject::Create("DataManager")->AddComponent<DataManager>();
            data->SetEnabled(false);
            label = GameObject::Create("Balance");
            ui = label->AddComponent<WaterDropUI>();
            ui->waterText = label->AddComponent<Text>();
        });
    }
    const std::string& Shown() const { return ui->waterText->text; }
    DataManager* data = nullptr;
    GameObject* label = nullptr;
    WaterDropUI* ui = nullptr;
};

TEST_F(WaterDropUITest, FollowsTheBalanceOnlyWhileShown) {
    // Written before Make, so the balance is already there when the label first appears.
    Prefs::SetInt("waterDrop", 12);
    Make();
    EXPECT_EQ(Shown(), "12") << "shown at once";
    EXPECT_EQ(data->onWaterDropChanged.Count(), 1u);
    ASSERT_TRUE(data->AddWaterDrop(5));
    EXPECT_EQ(Shown(), "17");
    // Taking 100 from 17 would leave less than nothing: the call is refused and the balance stays
    // as it was.
    ASSERT_FALSE(data->AddWaterDrop(-100));
    EXPECT_EQ(Shown(), "17");

    label->SetActive(false);
    // Hiding removes the listener, so the next change reaches the store but not the text.
    EXPECT_EQ(data->onWaterDropChanged.Count(), 0u);
    ASSERT_TRUE(data->AddWaterDrop(3));
    EXPECT_EQ(Shown(), "17") << "hidden: not listening";

    label->SetActive(true);
    // 17 + 3 = 20: the label reads the balance again when shown, which makes up for the change it
    // missed.
    EXPECT_EQ(Shown(), "20") << "shown again: the balance at once";
    // Still one listener after hiding and showing; a second would mean that the subscriptions pile
    // up.
    EXPECT_EQ(data->onWaterDropChanged.Count(), 1u);
}

TEST_F(WaterDropUITest, HidingAfterTheStoreIsGoneIsHarmless) {
    Make();
    GameObject::Destroy(data->gameObject());
    // The frame lets the destruction finish, so that the instance is null before the label is
    // switched.
    Frames(1);
    ASSERT_EQ(DataManager::instance(), nullptr);
    // Hiding now has no store to unsubscribe from, and showing has none to subscribe to or read;
    // the label must get through both and read 0.
    label->SetActive(false);
    label->SetActive(true);
    EXPECT_EQ(Shown(), "0");
}

}  // namespace
