// The end of a level and the two helps: win detection and its sequence (praise, panel, payment, the
// level-finish events), rewind with its allowance, counter, badge and rewarded refill, the extra tube
// once per level, and the next button that loads only once its advert has closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "currency/FlyingWaterDrop.h"
#include "currency/WaterDropCollect.h"
#include "engine/Button.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Text.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/Services.h"
#include "levels/DataManager.h"
#include "play/BoardGlide.h"
#include "services/ads/BridgeController.h"
#include "tubes/BoardFixture.h"
#include "ui/FinishPanel.h"

namespace {
constexpr int R = 0, B = 1, G = 2;
using Tovrin::Bridge::BridgeController;

// An advert network whose every video is watched to the end.
class RewardingClient final : public TovrinMobileAds::AdvertClient {
public:
    // Lets a test tell a help that asked for a video from one that refused without asking.
    int rewardedShown = 0;
    // Reports that nothing was shown, yet signals the close at once, so whatever waits for the
    // advert carries on inside the same call.
    bool ShowIntersitial(const CallbackEvent& onClosed) override {
        onClosed.Invoke();
        return false;
    }
    // The reward arrives before the call returns, so tests can check its effect on the next line.
    // The closed callback is left unused: code that grants something on closing would see nothing
    // from this client.
    bool ShowRewarded(const CallbackEvent& onRewarded, const CallbackEvent&) override {
        ++rewardedShown;
        onRewarded.Invoke();
        return true;
    }
};

// An advert network that shows every interstitial and leaves it open until the test closes it.
class HoldingClient final : public TovrinMobileAds::AdvertClient {
public:
    int interstitials = 0;
    // Holds the callback of the latest interstitial; the test invokes it to play the part of the
    // player closing the advert.
    CallbackEvent close;
    bool ShowIntersitial(const CallbackEvent& onClosed) override {
        ++interstitials;
        close = onClosed;
        return true;
    }
    // Closes without a reward and reports that no video was shown, so helps paid for by a video
    // get nothing from this client.
    bool ShowRewarded(const CallbackEvent&, const CallbackEvent& onClosed) override {
        onClosed.Invoke();
        return false;
    }
};

// One pour away from the win: the red unit of tube 0 completes tube 1 (tube 2 starts the level complete).
const std::vector<Slots> kLastMove = {{_, _, _, R}, {_, R, R, R}, {B, B, B, B}, {_, _, _, _}};
}  // namespace

// Adds recorded analytics, a scripted advert client and a progress store to the board. The two
// services are set in SetUp, while the scene objects are built by LoadWithServices, since they
// have to be created after the board is loaded.
class HelpsTest : public BoardTest {
protected:
    // These four pointers own nothing. The recorder and the client belong to the services they
    // were handed to, so `adverts` must not be used once a test installs another client.
    RecordingAnalytics* analytics = nullptr;
    RewardingClient* adverts = nullptr;
    DataManager* data = nullptr;
    Text* finishText = nullptr;

    void SetUp() override {
        auto recording = std::make_unique<RecordingAnalytics>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        analytics = recording.get();
        Services::SetAnalytics(std::move(recording));
        auto client = std::make_unique<RewardingClient>();
        adverts = client.get();
        BridgeController::SetAdvertClient(std::move(client));
    }
    // Both setters are static, so whatever they hold would otherwise carry over into the next
    // test.
    void TearDown() override {
        BridgeController::SetAdvertClient(nullptr);
        Services::SetAnalytics(nullptr);
    }
    // The board with the services bridge and a progress store that does not load the level library.
    void LoadWithServices(const std::vector<Slots>& tubes, int levelIndex) {
        Load(tubes, levelIndex);
        h.Build([&] {
            GameObject::Create("Bridge")->AddComponent<BridgeController>();
            data = GameObject::Create("DataManager")->AddComponent<DataManager>();
            // Switched off while still inside Build, before a frame can run it. Left enabled, as
            // in the next-button test, it loads the packaged levels, which would compete with the
            // board set up here.
            data->SetEnabled(false);
            finishText = GameObject::Create("Praise")->AddComponent<Text>();
        });
        play->finishText = finishText;
        // A win raises this stored index by one. The tests wait for levelIndex + 1 to appear here
        // as the sign that the finish sequence has done its work.
        Prefs::SetInt("currentLevel", levelIndex);
    }
    // The level's drop counter, with drops that fly to a fixed point.
    WaterDropCollect* AddCollector() {
        WaterDropCollect* collect = nullptr;
        h.Build([&] {
            collect = GameObject::Create("WaterDropCollect")->AddComponent<WaterDropCollect>();
            collect->text = GameObject::Create("DropCount")->AddComponent<Text>();
            collect->iconWorldPosition = [] { return Vec2{3, 8}; };
            collect->flyingWaterDropPrefab.builder = [](GameObject* parent) {
                auto* drop = GameObject::Create("FlyingWaterDrop", parent);
                // The drop is handed over inactive, so it stays out of sight until it is switched
                // on for its flight.
                drop->SetActive(false);
                return drop->AddComponent<FlyingWaterDrop>();
            };
        });
        return collect;
    }
    // Returns a copy, so events recorded after the call are missing from it; fetch it again after
    // further actions.
    std::vector<std::string> Events() const { return analytics->events(); }
    // Returns when the pour has just begun. Callers that look at the settled board must wait with
    // Settle or StepUntil first, while others use the gap to act during the pour. It expects
    // nothing to be lifted beforehand.
    void Pour(int from, int to) {
        Tap(from);
        h.Seconds(0.3f);
        Tap(to);
    }
};

TEST_F(HelpsTest, WinOnlyWhenEveryTubeIsEmptyOrComplete) {
    // The same pour from 0 to 1 is made on three boards. In the second it brings the red tube to
    // three units, one short. In the third it completes red, but blue over green remains mixed, so
    // neither counts as won.
    struct Case {
        const char* name;
        std::vector<Slots> tubes;
        bool won;
    } cases[] = {
        {"completes the last colour", kLastMove, true},
        {"three of a colour is not complete", {{_, _, _, R}, {_, _, R, R}, {B, B, B, B}}, false},
        {"a mixed tube is left", {{_, _, _, R}, {_, R, R, R}, {B, B, G, G}}, false},
    };
    for (const Case& c : cases) {
        LoadWithServices(c.tubes, 5);
        Pour(0, 1);
        ASSERT_TRUE(Settle()) << c.name;
        EXPECT_EQ(play->won, c.won) << c.name;
    }
}

TEST_F(HelpsTest, AfterTheWinNoTapActsAndTheSequenceFollowsAtNormalSpeed) {
    LoadWithServices(kLastMove, 5);
    Pour(0, 1);
    h.Seconds(0.2f);
    Tap(1);  // the receiver is busy: faster
    ASSERT_FLOAT_EQ(Time::timeScale, 2.5f);
    ASSERT_TRUE(h.StepUntil([&] { return play->won; }, 3));
    const double wonAt = Time::time;
    Tap(2);
    EXPECT_EQ(play->giver, nullptr) << "taps are over once the level is won";
    // So are the helps: the board stays won while its moment plays out before the panel.
    play->_Rewind();
    play->_MoreTube();
    EXPECT_EQ(SlotsOf(1), (Slots{R, R, R, R}));
    EXPECT_EQ(play->rewindRemain(), 5);
    EXPECT_EQ(play->tubes.size(), kLastMove.size());
    EXPECT_EQ(adverts->rewardedShown, 0);
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 5) << "the level is finished only 1.8 s later";
    ASSERT_TRUE(h.StepUntil([&] { return Prefs::GetInt("currentLevel") == 6; }, 3));
    EXPECT_NEAR(Time::time - wonAt, 1.8, 2.5 * 2.0 / 60.0);
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.016666668f);
    const std::string praise = finishText->text;
    EXPECT_TRUE(praise == "AWESOME!" || praise == "AMAZING!" || praise == "GOOD JOB!" ||
                praise == "WELL DONE!")
        << praise;
}

TEST_F(HelpsTest, PraiseLineFollowsTheDraw) {
    // The order matters: position r must hold the line shown for a draw of r.
    const char* const praise[] = {"WELL DONE!", "AWESOME!", "AMAZING!", "GOOD JOB!"};
    for (int r = 0; r < 4; ++r) {
        // Searches upwards for a seed whose first draw from 0 to 3 equals r, so each of the four
        // lines is reached without depending on chance.
        uint64_t seed = 1;
        while (Rng(seed).Range(0, 4) != r) ++seed;
        LoadWithServices(kLastMove, 5);
        for (Tube* t : play->tubes) t->finishPSs.clear();  // nothing else draws while the board waits
        Pour(0, 1);
        ASSERT_TRUE(h.StepUntil([&] { return play->won; }, 3));
        // Seeded before every frame until the sequence has run, so its first draw meets the seed.
        for (int i = 0; i < 300 && Prefs::GetInt("currentLevel") == 5; ++i) {
            Random::Seed(seed);
            h.Frames(1);
        }
        ASSERT_EQ(Prefs::GetInt("currentLevel"), 6);
        EXPECT_EQ(finishText->text, praise[r]) << "draw " << r;
    }
}

TEST_F(HelpsTest, PanelShowsAndPaysTheCollectedDropsWithTheBonusAfterTheThirdLevel) {
    struct Case {
        int index;  // the level won, 0-based
        bool offer;
    } cases[] = {{0, false}, {2, false}, {3, true}, {11, true}};
    for (const Case& c : cases) {
        LoadWithServices(kLastMove, c.index);
        AddCollector();
        FinishPanel* panel = nullptr;
        h.Build([&] {
            auto* obj = GameObject::Create("FinishPanel");
            panel = obj->AddComponent<FinishPanel>();
            panel->x4Btn = GameObject::Create("X4", obj)->AddComponent<Button>();
            panel->nextBtn = GameObject::Create("Next", obj)->AddComponent<Button>();
            obj->SetActive(false);
        });
        play->finishPanel = panel;
        play->showFinishPanel = [panel](const GamePlay::FinishShown& shown) {
            panel->Show(shown.drops, shown.x4Offer);
        };
        Prefs::SetInt("waterDrop", 10);
        Pour(0, 1);
        ASSERT_TRUE(h.StepUntil([&] { return panel->gameObject()->activeSelf(); }, 5)) << c.index;
        EXPECT_EQ(panel->collectAmount(), 4) << "the red tube's four drops, " << c.index;
        EXPECT_EQ(Prefs::GetInt("waterDrop"), 14) << c.index;
        h.Seconds(1.0f);
        EXPECT_EQ(panel->x4Btn->gameObject()->activeSelf(), c.offer) << c.index;
    }
}

// A level that starts with a complete tube: it is poured whole into an empty one while a short pour
// finishes the last colour. The win waits for the long pour, and its colour's drops are paid too.
TEST_F(HelpsTest, TheWinWaitsForEveryPourAndPaysEveryColour) {
    LoadWithServices({{B, B, B, B}, {_, _, _, _}, {_, _, _, R}, {_, R, R, R}}, 5);
    AddCollector();
    Prefs::SetInt("waterDrop", 10);
    Pour(0, 1);
    // Short enough that the blue pour of four units is still running when the single red unit sets
    // off, so the red tube is completed first.
    h.Seconds(0.1f);
    Pour(2, 3);
    bool wonWhileBusy = false;
    ASSERT_TRUE(h.StepUntil(
        [&] {
            // Sampled at every step up to the stored finish, not just once at the end; a win
            // declared too early would leave no trace after the tubes have come to rest.
            if (play->won && (tube(0)->busy() || tube(1)->busy())) wonWhileBusy = true;
            return Prefs::GetInt("currentLevel") == 6;
        },
        8));
    EXPECT_FALSE(wonWhileBusy) << "the win came while the blue pour was still under way";
    // Four blue from the tube poured whole plus four red from the one completed, on top of the 10
    // stored: 18.
    EXPECT_EQ(Prefs::GetInt("waterDrop"), 10 + 8) << "both colours' drops are in the payout";
}

TEST_F(HelpsTest, LevelLoadedDuringTheWinPauseIsNotFinishedByIt) {
    LoadWithServices(kLastMove, 5);
    Pour(0, 1);
    ASSERT_TRUE(h.StepUntil([&] { return play->won; }, 3));
    // One second into the 1.8 s pause, so the finish is still pending when the level is loaded
    // again.
    h.Seconds(1.0f);
    // The store restarts the level (a new style chosen in the shop before the panel came up).
    play->LoadLevel(LevelOf(kLastMove), 5);
    // Well past the remaining 0.8 s. A sequence that survived the load would have raised the
    // stored level to 6 by now.
    h.Seconds(3.0f);
    EXPECT_EQ(Prefs::GetInt("currentLevel"), 5);
    EXPECT_FALSE(play->won);
}

TEST_F(HelpsTest, LevelFinishEventsUpToNineteenThenEveryFifth) {
    struct Case {
        int shownLevel;  // as the level text shows it: index + 1
        // 20, 25 and 100 are sent as multiples of five, 21 and 24 are not, and the levels below 20
        // are sent regardless.
        bool sent;
    } cases[] = {{1, true}, {19, true}, {20, true}, {21, false}, {24, false}, {25, true}, {100, true}};
    for (const Case& c : cases) {
        LoadWithServices(kLastMove, c.shownLevel - 1);
        Pour(0, 1);
        ASSERT_TRUE(h.StepUntil([&] { return Prefs::GetInt("currentLevel") == c.shownLevel; }, 6));
        const auto events = Events();
        const std::string name = "level_finish_" + std::to_string(c.shownLevel);
        // The recorder keeps the events of earlier rows too. Counting the exact name works because
        // no level number occurs twice in the table.
        EXPECT_EQ(std::count(events.begin(), events.end(), name), c.sent ? 1 : 0) << name;
    }
}

TEST_F(HelpsTest, RecordOfAPourNamesTheEmptiedAndFilledSlots) {
    LoadWithServices({{_, R, R, B}, {G, G, G, G}, {B, B, B, B}, {_, _, R, B}}, 5);
    Pour(0, 3);
    // The move is on record as soon as the pour starts, with no wait for the water to arrive.
    ASSERT_EQ(play->moves.size(), 1u);
    // A reference into the stack: it must not be read after the rewind below, which takes this
    // move off.
    const History& record = play->moves.top();
    EXPECT_EQ(record.colorID, R);
    // Pairs of {tube, slot}, listed from the mouth down. The two reds leave slots 1 and 2 of tube
    // 0 and fill the free slots 0 and 1 of tube 3.
    EXPECT_EQ(record.giver, (std::vector<Vector2Int>{{0, 1}, {0, 2}}));
    EXPECT_EQ(record.receiver, (std::vector<Vector2Int>{{3, 0}, {3, 1}}));
    ASSERT_TRUE(Settle());
    play->_Rewind();
    EXPECT_EQ(SlotsOf(0), (Slots{_, R, R, B}));
    EXPECT_EQ(SlotsOf(3), (Slots{_, _, R, B}));
}

// The rules see a rewind at once; on screen the water that goes back flows back within a quarter of a
// second, into the slots it came from and out of the ones it went to, and no tube moves.
TEST_F(HelpsTest, ARewindsWaterFlowsBackInAQuarterSecondWithoutMovingATube) {
    LoadWithServices({{_, R, R, B}, {G, G, G, G}, {B, B, B, B}, {_, _, R, B}}, 5);
    Pour(0, 3);
    ASSERT_TRUE(Settle());
    auto drawn = [&](int t, int slot) { return tube(t)->waterLayers[slot]->currentVolume(); };
    std::vector<Vec2> places;
    std::vector<float> turns;
    for (Tube* t : play->tubes) {
        places.push_back(t->transform().position().xy());
        turns.push_back(t->transform().rotation());
    }
    play->_Rewind();
    EXPECT_EQ(SlotsOf(0), (Slots{_, R, R, B})) << "the rules have the water back at once";
    EXPECT_EQ(SlotsOf(3), (Slots{_, _, R, B}));
    EXPECT_LT(drawn(0, 1) + drawn(0, 2), 0.1f) << "on screen it has not left yet";
    EXPECT_GT(drawn(3, 0) + drawn(3, 1), 1.9f);

    bool between = false;
    for (int frame = 1; frame <= 16; ++frame) {  // a quarter of a second and a frame
        h.Frames(1);
        const float back = drawn(0, 1) + drawn(0, 2), left = drawn(3, 0) + drawn(3, 1);
        EXPECT_NEAR(back + left, 2.0f, 0.05f) << "water is neither made nor lost, frame " << frame;
        between = between || (back > 0.5f && left > 0.5f);
        for (size_t i = 0; i < play->tubes.size(); ++i) {
            const Transform& t = tube(static_cast<int>(i))->transform();
            EXPECT_EQ(t.position().xy(), places[i]) << "tube " << i << " moved";
            EXPECT_EQ(t.rotation(), turns[i]) << "tube " << i << " turned";
        }
    }
    EXPECT_TRUE(between) << "seen on its way back";
    EXPECT_FLOAT_EQ(drawn(0, 1), 1.0f);
    EXPECT_FLOAT_EQ(drawn(0, 2), 1.0f);
    EXPECT_FLOAT_EQ(drawn(3, 0), 0.0f);
    EXPECT_FLOAT_EQ(drawn(3, 1), 0.0f);
    EXPECT_FALSE(tube(3)->waterLayers[0]->spriteRenderer->enabled()) << "a sunk band hides";
    EXPECT_EQ(tube(3)->waterLayers[0]->colorID, -1);
    // A pour into slots still sinking from a rewind fills them from its own stream, once it tilts.
    Pour(0, 3);
    ASSERT_TRUE(Settle());
    play->_Rewind();
    Tap(0);
    Tap(3);
    ASSERT_TRUE(tube(0)->busy());
    for (int frame = 0; frame < 15; ++frame) {
        h.Frames(1);
        EXPECT_LT(drawn(3, 0) + drawn(3, 1), 0.05f)
            << "no water in the receiver before the stream, frame " << frame;
    }
}

// The moves depend on each other: the third pours two greens into tube 0, which is free because
// the first emptied it. Undoing must therefore run from the newest move back, or the reds would
// return to a tube that still holds green.
TEST_F(HelpsTest, ThreeRewindsRestoreTheBoardAndLeaveTwo) {
    const std::vector<Slots> start = {{_, R, R, R}, {_, _, _, _}, {_, _, B, B}, {_, _, _, _}, {G, G, B, R}};
    LoadWithServices(start, 5);
    Pour(0, 1);
    ASSERT_TRUE(Settle());
    Pour(2, 3);
    ASSERT_TRUE(Settle());
    Pour(4, 0);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(play->moves.size(), 3u);
    for (int i = 0; i < 3; ++i) play->_Rewind();
    for (int t = 0; t < 5; ++t) EXPECT_EQ(SlotsOf(t), start[t]) << "tube " << t;
    for (int t = 0; t < 5; ++t) {
        // Recomputed from the restored slots before it is compared with what the rules give for
        // the starting board.
        tube(t)->GetCurrentStatus();
        EXPECT_EQ(tube(t)->status(), TubeRules::ComputeStatus(start[t])) << "tube " << t;
    }
    EXPECT_EQ(play->rewindRemain(), 2);
    play->_Rewind();
    EXPECT_EQ(play->rewindRemain(), 2) << "nothing left to undo costs nothing";
}

// Rewound while the receiver's wave is still settling: the wave goes with the water it rode on, and
// no drawn water stays where no unit is.
TEST_F(HelpsTest, ARewindLeavesNoWaveOverTheWaterItTookAway) {
    LoadWithServices({{_, R, R, B}, {G, G, G, G}, {B, B, B, B}, {_, _, _, R}}, 5);
    GameObject* holder = tube(3)->wave->gameObject()->parent();
    Pour(0, 3);
    // Neither tube is busy any more, yet the wave is still moving. That is the narrow moment
    // needed here, as a rewind during the pour itself would be ignored.
    ASSERT_TRUE(h.StepUntil([&] { return !tube(0)->busy() && !tube(3)->busy(); }, 5));
    h.Seconds(0.1f);
    ASSERT_TRUE(holder->activeSelf()) << "the wave should still be settling when the rewind comes";
    play->_Rewind();
    h.Frames(1);
    EXPECT_EQ(SlotsOf(3), (Slots{_, _, _, R}));
    EXPECT_FALSE(holder->activeSelf()) << "a wave left floating above the emptied slots";
    // The next fill still shows its wave.
    Pour(0, 3);
    h.Seconds(0.9f);
    EXPECT_TRUE(holder->activeSelf());
}

// The request is dropped without cost: the allowance stays at 5, the move stays on record and the
// reds still arrive in tube 1.
TEST_F(HelpsTest, RewindDuringAPourDoesNothing) {
    LoadWithServices({{_, R, R, R}, {_, _, _, _}, {B, B, B, B}}, 5);
    Pour(0, 1);
    h.Seconds(0.2f);
    play->_Rewind();
    EXPECT_EQ(play->rewindRemain(), 5);
    EXPECT_EQ(play->moves.size(), 1u);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SlotsOf(1), (Slots{_, R, R, R}));
}

TEST_F(HelpsTest, EmptyAllowanceAsksForAVideoThatRefillsIt) {
    LoadWithServices({{_, R, R, R}, {_, _, _, _}, {B, B, B, B}}, 5);
    // Set after the load, since loading a level puts the allowance back to 5.
    play->SetRewindRemain(0);
    Pour(0, 1);
    ASSERT_TRUE(Settle());
    // With nothing left this asks for the video instead of undoing. The reward comes inside the
    // call, so the allowance is already 5 on return, and the second rewind below is the one that
    // moves water and leaves 4.
    play->_Rewind();
    EXPECT_EQ(adverts->rewardedShown, 1);
    EXPECT_EQ(play->rewindRemain(), 5);
    EXPECT_EQ(play->moves.size(), 1u) << "the video refills the allowance; it undoes nothing";
    const auto events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "more_rewind"), 1);
    play->_Rewind();
    EXPECT_EQ(play->rewindRemain(), 4);
    EXPECT_EQ(SlotsOf(0), (Slots{_, R, R, R}));
}

TEST_F(HelpsTest, RewindCounterAndBadgeFollowTheAllowance) {
    const std::vector<Slots> board = {{_, R, R, R}, {_, _, _, _}, {B, B, B, B}};
    LoadWithServices(board, 5);
    Text* counter = nullptr;
    GameObject* badge = nullptr;
    h.Build([&] {
        counter = GameObject::Create("RewindCount")->AddComponent<Text>();
        badge = GameObject::Create("RewindBadge");
    });
    play->rewindText = counter;
    play->rewindAdsObj = badge;
    play->SetRewindRemain(0);
    EXPECT_EQ(counter->text, "0");
    EXPECT_TRUE(badge->activeSelf());
    play->LoadLevel(LevelOf(board), 5);
    EXPECT_EQ(counter->text, "5");
    EXPECT_FALSE(badge->activeSelf());
    // The allowance goes from 5 to 5 here, so code that writes the text on a change alone would
    // leave this marker standing.
    counter->text = "stale";
    play->LoadLevel(LevelOf(board), 5);
    EXPECT_EQ(counter->text, "5") << "a load writes the counter even when the allowance was already 5";
    // Each round undoes its own pour, so the board is back at its start and the same pour can be
    // made again. Five rounds use up the allowance, and the badge appears at 0.
    for (int left = 4; left >= 0; --left) {
        Pour(0, 1);
        ASSERT_TRUE(Settle());
        play->_Rewind();
        EXPECT_EQ(counter->text, std::to_string(left));
        EXPECT_EQ(badge->activeSelf(), left == 0) << left;
        EXPECT_EQ(SlotsOf(0), board[0]) << left;
    }
    Pour(0, 1);
    ASSERT_TRUE(Settle());
    play->_Rewind();  // the video is watched to the end
    EXPECT_EQ(counter->text, "5");
    EXPECT_FALSE(badge->activeSelf());
    EXPECT_EQ(SlotsOf(1), (Slots{_, R, R, R})) << "the refill undoes nothing";
}

// The board does not jump when the extra tube comes: every tube glides from where it stood to its new
// place (a lifted one to hover over it), and the new tube grows in at its own place.
TEST_F(HelpsTest, WithTheExtraTubeTheTubesGlideToTheirNewPlaces) {
    const std::vector<Slots> five = {{_, R, R, R}, {_, B, B, B}, {_, G, G, G}, {R, B, G, _}, {_, _, _, _}};
    LoadWithServices(five, 4);
    Tap(1);
    h.Seconds(0.4f);
    ASSERT_EQ(play->giver, tube(1));
    std::vector<Vec2> before;
    for (Tube* t : play->tubes) before.push_back(t->transform().position().xy());
    play->_MoreTube();
    ASSERT_EQ(play->tubes.size(), 6u);
    auto goal = [&](int i) { return tube(i)->idlePos + (i == 1 ? Vec2{0, 0.5f} : Vec2{}); };
    for (int i = 0; i < 5; ++i) {
        EXPECT_LT(Vec2::Distance(tube(i)->transform().position().xy(), before[i]), 1e-4f)
            << "tube " << i << " still stands where it was";
        EXPECT_GT(Vec2::Distance(before[i], goal(i)), 1.0f) << "tube " << i << " has somewhere to go";
    }
    EXPECT_LT(tube(5)->transform().localScale().x, 0.5f) << "the new tube starts small";

    std::vector<Vec2> last = before;
    float longestStep = 0;
    std::vector<float> left(5);
    for (int frame = 0; frame < 40; ++frame) {
        h.Frames(1);
        for (int i = 0; i < 5; ++i) {
            const Vec2 now = tube(i)->transform().position().xy();
            longestStep = std::max(longestStep, Vec2::Distance(now, last[i]));
            const float remaining = Vec2::Distance(now, goal(i));
            if (frame > 0) {
                EXPECT_LE(remaining, left[i] + 1e-4f) << "tube " << i << " only closes in, frame " << frame;
            }
            left[i] = remaining;
            last[i] = now;
        }
        if (frame == 12) {
            for (int i = 0; i < 5; ++i)
                EXPECT_GT(left[i], 0.05f) << "tube " << i << " is still on its way at 0.2 s";
        }
    }
    EXPECT_LT(longestStep, 0.6f) << "no tube leaps";
    for (int i = 0; i < 5; ++i) EXPECT_LT(left[i], 1e-4f) << "tube " << i << " arrived";
    EXPECT_NEAR(tube(5)->transform().localScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(play->giver, tube(1)) << "still lifted, over its new place";
    Tap(5);
    EXPECT_TRUE(tube(1)->busy()) << "it pours from there into the new tube";
}

TEST_F(HelpsTest, ExtraTubeOncePerLevelNeverInTheTutorial) {
    GameObject* badge = nullptr;
    Button* button = nullptr;
    const std::vector<Slots> five = {{_, R, R, R}, {_, B, B, B}, {_, G, G, G}, {R, B, G, _}, {_, _, _, _}};
    LoadWithServices(five, 0);
    h.Build([&] {
        badge = GameObject::Create("Badge");
        button = GameObject::Create("More")->AddComponent<Button>();
    });
    play->moreTubeAdsObj = badge;
    play->moreTubeBtn = button;
    play->LoadLevel(LevelOf(five), 0);
    play->_MoreTube();
    EXPECT_EQ(play->tubes.size(), 5u) << "not on the tutorial level";
    EXPECT_EQ(adverts->rewardedShown, 0);

    play->LoadLevel(LevelOf(five), 4);
    EXPECT_TRUE(button->interactable);
    EXPECT_TRUE(badge->activeSelf());
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(tube(i)->transform().localPosition().y, -2.0f);
    play->_MoreTube();
    ASSERT_EQ(play->tubes.size(), 6u);
    EXPECT_EQ(tube(5)->id, 5);
    EXPECT_TRUE(tube(5)->gameObject()->activeSelf());
    EXPECT_EQ(tube(5)->Slots(), (Slots{_, _, _, _}));
    EXPECT_TRUE(play->addedMoreTube());
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(badge->activeSelf());
    h.Seconds(BoardGlide::kSeconds + 0.1f);  // the tubes glide to their new places
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(tube(i)->transform().localPosition().y, i < 3 ? 0.0f : -6.0f, 1e-4f)
            << "two rows of three";
        EXPECT_EQ(tube(i)->originOrder, i < 3 ? 3 : 12);
    }
    const auto events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "more_tube"), 1);

    play->_MoreTube();
    EXPECT_EQ(play->tubes.size(), 6u);
    EXPECT_EQ(adverts->rewardedShown, 1);

    // The new tube is an ordinary one, and the next level offers the help again.
    Pour(0, 5);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SlotsOf(5), (Slots{_, R, R, R}));
    play->LoadLevel(LevelOf(five), 4);
    EXPECT_EQ(play->tubes.size(), 5u);
    EXPECT_FALSE(play->addedMoreTube());
    EXPECT_EQ(play->rewindRemain(), 5);
    EXPECT_TRUE(play->moves.empty());
}

TEST_F(HelpsTest, NextButtonLoadsTheStoredLevelOnlyWhenTheAdvertCloses) {
    auto client = std::make_unique<HoldingClient>();
    HoldingClient* ads = client.get();
    BridgeController::SetAdvertClient(std::move(client));
    Prefs::SetInt("currentLevel", 11);
    Load(kLastMove, 11);
    WaterDropCollect* collect = AddCollector();
    bool loaded = false;
    h.Build([&] {
        GameObject::Create("Bridge")->AddComponent<BridgeController>();
        data = GameObject::Create("DataManager")->AddComponent<DataManager>();  // the packaged library
        data->finishLoadEvt.AddListener([&] { loaded = true; });
    });
    ASSERT_TRUE(h.StepUntil([&] { return loaded; }, 5));
    h.Frames(1);
    ASSERT_GT(data->levelDatas().size(), 12u);
    ASSERT_EQ(play->levelData, data->levelDatas()[11]);
    ASSERT_TRUE(collect->CollectColor(R));

    Prefs::SetInt("currentLevel", 12);  // as after a win
    h.ClearLog();
    play->_ReplayOrNext();
    EXPECT_EQ(ads->interstitials, 1);
    h.Seconds(0.5f);
    EXPECT_EQ(play->level, 11) << "nothing loads while the advert is up";
    EXPECT_FALSE(h.Logged("load level "));
    EXPECT_FALSE(collect->CollectColor(R));

    ads->close.Invoke();
    EXPECT_EQ(h.CountLogged("load level 12"), 1);
    EXPECT_EQ(play->level, 12);
    EXPECT_EQ(play->levelData, data->levelDatas()[12]);
    EXPECT_TRUE(collect->CollectColor(R)) << "the new level pays every colour again";
    EXPECT_EQ(collect->collectAmount(), 0);
}

// The client from SetUp shows no interstitial but reports it closed at once, so the level loads
// before the call returns. The stored index is still 5, so this is a replay.
TEST_F(HelpsTest, ReplayOrNextLoadsTheStoredLevelAfterTheAdvert) {
    LoadWithServices(kLastMove, 5);
    h.ClearLog();
    play->_ReplayOrNext();
    EXPECT_EQ(h.CountLogged("load level 5"), 1);
}

// The board's truth is the play session's: what the tubes happen to draw decides neither the win nor a
// pour nor what a rewind puts back, and every pour, rewind and extra tube leaves the drawn slots equal
// to the session's board.
TEST_F(BoardTest, TheSessionsBoardDecidesAndTheTubesDrawIt) {
    Load(kLastMove);
    auto drawnIsSession = [&] {
        for (size_t i = 0; i < play->tubes.size(); ++i)
            EXPECT_EQ(SlotsOf(static_cast<int>(i)), play->session->board().tube(static_cast<int>(i))) << i;
    };
    drawnIsSession();
    // Bands drawn as if the last pour had landed are not water: the board is not won.
    tube(0)->waterLayers[3]->PourOut();
    tube(1)->waterLayers[0]->SetData(R);
    play->CheckWin();
    EXPECT_FALSE(play->won);
    tube(0)->GetCurrentStatus();
    EXPECT_EQ(tube(0)->empty, 3) << "the status is the session's, not the drawn slots'";
    tube(0)->waterLayers[3]->SetData(R);
    tube(1)->waterLayers[0]->PourOut();

    Tap(0);
    Tap(3);
    h.Seconds(0.2f);
    EXPECT_TRUE(play->session->inFlight(3));
    EXPECT_EQ(play->session->board().tube(3), (Slots{_, _, _, R})) << "the pour counts as it starts";
    h.Seconds(3.0f);
    EXPECT_TRUE(play->session->settled());
    drawnIsSession();
    play->_Rewind();
    drawnIsSession();
    EXPECT_EQ(play->session->board(), play->session->startBoard());
}
