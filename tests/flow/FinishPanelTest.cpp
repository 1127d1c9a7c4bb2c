// The level-complete panel: the amounts shown and paid, the bonus paid once, the timing of the two
// buttons, and the open hook from the fourth level on.
#include <filesystem>

#include "FlowFixture.h"
#include "TestAdvertClient.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "levels/DataManager.h"
#include "ui/FinishPanel.h"

namespace fs = std::filesystem;

namespace {

using Tovrin::Bridge::BridgeController;

class FinishPanelTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        client = Install<TestAdvertClient>(&BridgeController::SetAdvertClient);
        empty = fs::temp_directory_path() / ("decant_flow_empty_" + std::to_string(::getpid()));
        fs::create_directories(empty);
        Resources::SetRoot(empty.string());  // no level library: the store only keeps the balance
        harness->Build([&] {
            GameObject::Create("Services")->AddComponent<BridgeController>();
            data = GameObject::Create("DataManager")->AddComponent<DataManager>();
            auto* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<Canvas>();
            auto* obj = GameObject::Create("FinishPanel", canvas);
            panel = obj->AddComponent<FinishPanel>();
            panel->waterDropText = GameObject::Create("Amount", obj)->AddComponent<Text>();
            panel->x4Btn = MakeButton(obj, "X4");
            panel->nextBtn = MakeButton(obj, "Next");
            panel->openEvt.AddListener([this] { ++opened; });
            obj->SetActive(false);
        });
        Frames(1);
    }
    void TearDown() override {
        FlowTest::TearDown();
        fs::remove_all(empty);
    }
    static Button* MakeButton(GameObject* parent, const char* name) {
        auto* obj = GameObject::Create(name, parent);
        obj->AddComponent<RectTransform>()->sizeDelta = {10, 10};
        obj->AddComponent<Image>();
        return obj->AddComponent<Button>();
    }
    static bool Shown(Button* b) { return b->gameObject()->activeInHierarchy(); }
    static Vec2 Size(Button* b) { return b->GetComponent<RectTransform>()->size(); }

    // What the play controller does at the win: the level is counted, the panel opens, drops are paid.
    void Win(int drops, bool offer) {
        Prefs::SetInt("currentLevel", Prefs::GetInt("currentLevel") + 1);
        panel->Show(drops, offer);
        data->AddWaterDrop(drops);
    }
    void WatchBonus(bool toTheEnd) {
        client->rewardedLoaded = true;
        panel->_x4();
        client->Finish(toTheEnd);
        Frames(1);
    }

    // Opens the panel from inside the next frame, as the play controller's delayed win call does, and
    // steps that frame.
    void ShowInTheNextFrame(int drops, bool offer) {
        auto pending = std::make_shared<bool>(true);
        World::Get().frameStartHooks.push_back([this, pending, drops, offer] {
            if (!*pending) return;
            *pending = false;
            panel->Show(drops, offer);
        });
        Frames(1);
    }

    fs::path empty;
    TestAdvertClient* client = nullptr;
    DataManager* data = nullptr;
    FinishPanel* panel = nullptr;
    int opened = 0;
};

TEST_F(FinishPanelTest, TwelveDropsBecomeFortyEight) {
    Prefs::SetInt("waterDrop", 100);
    Prefs::SetInt("currentLevel", 5);
    Win(12, true);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_EQ(panel->waterDropText->text, "12");
    EXPECT_EQ(data->waterDrop(), 112);
    Seconds(0.6f);
    ASSERT_TRUE(Shown(panel->x4Btn));

    WatchBonus(true);
    EXPECT_EQ(panel->waterDropText->text, "48");
    EXPECT_EQ(data->waterDrop(), 148);
    EXPECT_EQ(panel->collectAmount(), 36);
    EXPECT_FALSE(Shown(panel->x4Btn));

    // A second reward in the same opening pays nothing more.
    WatchBonus(true);
    EXPECT_EQ(data->waterDrop(), 148);
    EXPECT_EQ(panel->waterDropText->text, "48");
}

TEST_F(FinishPanelTest, ZeroDropsShowZeroAndTheBonusAddsZero) {
    Prefs::SetInt("currentLevel", 5);
    Win(0, true);
    EXPECT_EQ(panel->waterDropText->text, "0");
    Seconds(0.6f);
    WatchBonus(true);
    EXPECT_EQ(panel->waterDropText->text, "0");
    EXPECT_EQ(data->waterDrop(), 0);
}

TEST_F(FinishPanelTest, NoVideoOrAnUnfinishedVideoChangesNothing) {
    Prefs::SetInt("currentLevel", 5);
    Win(7, true);
    Seconds(0.6f);
    panel->_x4();  // nothing loaded
    Frames(2);
    WatchBonus(false);  // closed early
    EXPECT_EQ(panel->waterDropText->text, "7");
    EXPECT_EQ(data->waterDrop(), 7);
    EXPECT_TRUE(Shown(panel->x4Btn));
}

TEST_F(FinishPanelTest, WithoutTheOfferOnlyNextAppearsAfterHalfASecond) {
    Win(5, false);
    EXPECT_FALSE(Shown(panel->nextBtn));
    Seconds(0.45f);
    EXPECT_FALSE(Shown(panel->nextBtn));
    Seconds(0.1f);
    EXPECT_TRUE(Shown(panel->nextBtn));
    Seconds(0.3f);
    EXPECT_EQ(Size(panel->nextBtn), (Vec2{200, 200}));
    Seconds(4.0f);
    EXPECT_FALSE(Shown(panel->x4Btn));
}

TEST_F(FinishPanelTest, WithTheOfferBonusAtHalfASecondAndNextAtThree) {
    Prefs::SetInt("currentLevel", 5);
    Win(5, true);
    Seconds(0.45f);
    EXPECT_FALSE(Shown(panel->x4Btn));
    Seconds(0.1f);
    EXPECT_TRUE(Shown(panel->x4Btn));
    EXPECT_FALSE(Shown(panel->nextBtn));
    Seconds(0.3f);
    EXPECT_EQ(Size(panel->x4Btn), (Vec2{390, 200}));
    Seconds(2.05f);  // 2.9 s in
    EXPECT_FALSE(Shown(panel->nextBtn));
    Seconds(0.1f);
    EXPECT_TRUE(Shown(panel->nextBtn));
}

TEST_F(FinishPanelTest, WaitsFollowTheGameClock) {
    Time::timeScale = 2.0f;
    Win(5, false);
    Seconds(0.2f);
    EXPECT_FALSE(Shown(panel->nextBtn));
    Seconds(0.1f);
    EXPECT_TRUE(Shown(panel->nextBtn));
}

TEST_F(FinishPanelTest, EachOpeningStartsOver) {
    Prefs::SetInt("currentLevel", 5);
    Win(3, true);
    Seconds(0.6f);
    WatchBonus(true);
    panel->Close();
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    Win(4, true);
    EXPECT_EQ(panel->waterDropText->text, "4");
    EXPECT_FALSE(Shown(panel->x4Btn));
    Seconds(0.6f);
    EXPECT_TRUE(Shown(panel->x4Btn));
    WatchBonus(true);
    EXPECT_EQ(panel->waterDropText->text, "16");
}

TEST_F(FinishPanelTest, TheAmountPulsesAndSettles) {
    Prefs::SetInt("currentLevel", 5);
    Win(2, true);
    Seconds(0.6f);
    WatchBonus(true);
    Transform& t = panel->waterDropText->transform();
    Seconds(0.3f);
    EXPECT_GT(t.localScale().x, 1.9f);
    Seconds(0.35f);
    EXPECT_FLOAT_EQ(t.localScale().x, 1.0f);
}

struct FrameCase {
    bool offer;
    int x4Frame;    // frames counted, the opening frame included, until the bonus button shows (0: never)
    int nextFrame;  // the same for the next button
};

TEST_F(FinishPanelTest, TheOpeningFrameCountsTowardTheWaits) {
    // 60 frames a second: 0.5 s is 30 frames, 0.5 + 2.5 s is 180.
    const FrameCase cases[] = {{false, 0, 30}, {true, 30, 180}};
    for (const auto& c : cases) {
        Prefs::SetInt("currentLevel", 5);
        ShowInTheNextFrame(5, c.offer);
        for (int counted = 1; counted <= 200; ++counted) {
            const bool x4Due = c.x4Frame > 0 && counted >= c.x4Frame;
            const bool nextDue = counted >= c.nextFrame;
            ASSERT_EQ(Shown(panel->x4Btn), x4Due) << "offer " << c.offer << ", frame " << counted;
            ASSERT_EQ(Shown(panel->nextBtn), nextDue) << "offer " << c.offer << ", frame " << counted;
            Frames(1);
        }
        panel->Close();
    }
}

// A reward that arrives after the panel opened for the next level pays what its own video was for
// (three times the earlier level's drops), once, and nothing of it shows on or goes to the new level.
TEST_F(FinishPanelTest, ALateBonusIsPaidOnceAtItsOwnAmountNotToTheNextLevel) {
    Prefs::SetInt("currentLevel", 5);
    client->reports = 2;  // a careless client reports the reward twice
    Win(3, true);
    Seconds(0.6f);
    client->rewardedLoaded = true;
    panel->_x4();  // the video plays while the level moves on (the reward is held back offline)
    panel->Close();
    Win(4, true);
    client->Finish(true);
    Frames(2);
    EXPECT_EQ(data->waterDrop(), 3 + 4 + 9);
    EXPECT_EQ(panel->waterDropText->text, "4");
    EXPECT_EQ(CountLogged("arrived late; paid 9 drops"), 1);
    Seconds(0.6f);
    ASSERT_TRUE(Shown(panel->x4Btn)) << "the new level's own offer stands";
    client->reports = 1;
    WatchBonus(true);  // this opening's own bonus still pays
    EXPECT_EQ(panel->waterDropText->text, "16");
    EXPECT_EQ(data->waterDrop(), 3 + 4 + 9 + 12);
}

TEST_F(FinishPanelTest, ARewardAfterThePanelIsGoneIsStillPaidOnce) {
    Prefs::SetInt("currentLevel", 5);
    Win(6, true);
    Seconds(0.6f);
    client->rewardedLoaded = true;
    panel->_x4();
    GameObject::Destroy(panel->gameObject());
    Frames(1);
    client->Finish(true);
    Frames(2);
    EXPECT_EQ(data->waterDrop(), 6 + 18);
}

TEST_F(FinishPanelTest, ACarelessClientsRewardIsPaidOnceOnTheMainThread) {
    Prefs::SetInt("currentLevel", 5);
    client->delivery = TestAdvertClient::Delivery::OnWorkerThread;
    client->reports = 2;
    Win(12, true);
    Seconds(0.6f);
    client->rewardedLoaded = true;
    panel->_x4();
    client->Finish(true);
    EXPECT_EQ(data->waterDrop(), 12);  // nothing ran on the client's thread
    Frames(3);
    EXPECT_EQ(data->waterDrop(), 48);
    EXPECT_EQ(panel->waterDropText->text, "48");
}

struct OpenCase {
    int storedBeforeWin;  // the win advances it by one before the panel opens
    bool raised;
};

TEST_F(FinishPanelTest, OpenHookFromStoredLevelThree) {
    const OpenCase cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {10, true}};
    for (const auto& c : cases) {
        Prefs::SetInt("currentLevel", c.storedBeforeWin);
        opened = 0;
        Win(1, false);
        EXPECT_EQ(opened, c.raised ? 1 : 0) << "stored " << c.storedBeforeWin + 1;
        panel->Close();
    }
}

}  // namespace
