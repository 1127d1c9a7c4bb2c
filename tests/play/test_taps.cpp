// The tap decisions, tapped through the real input path: lift, put back, switch, pour, speed-up, refusal,
// the tutorial's restriction and hints, and what a level load does to a lifted tube.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "play/TutorialGuide.h"
#include "tubes/BoardFixture.h"

namespace {
// These are the colour indices stored in the slots; the log lines checked below print the same
// numbers, as in "colour 2" for G. A tube is written from its top slot to its bottom one, so slot
// 3 is the bottom.
constexpr int R = 0, B = 1, G = 2;

// 0: three red, 1: full blue, 2: empty, 3: blue over red, 4: one red.
const std::vector<Slots> kBoard = {{_, R, R, R}, {B, B, B, B}, {_, _, _, _}, {_, _, B, R}, {_, _, _, R}};

// A point of the board with no tube, below the row.
const Vec2 kEmptySpace{0, -8.5f};
// Negative, so it can never be mistaken for an index into the board's tubes.
constexpr int kSpace = -1;  // in a tap list: a tap on empty space

// The table names the lifted tube by value because its rows are written before Load has built the
// board; the loop turns the name into a pointer afterwards.
enum class Lifted { None, Tube0, Tube1, Tube3 };
struct TapCase {
    const char* name;
    std::vector<int> taps;  // tube indices (or kSpace), 0.3 s apart
    Lifted lifted;          // selection after the last tap
    bool pouring0;          // tube 0 is pouring afterwards
    float timeScale;
};
}  // namespace

// Every row starts from a fresh kBoard, so no row depends on the selection or the water left by
// the one before. A speed-up must not outlive the load either: the row after a 2.5 expects 1
// again.
TEST_F(BoardTest, TapDecisionTable) {
    // The longest row, {3, 2, 0, 2}: tube 3 is lifted and pours its blue into empty tube 2, then
    // tube 0 is lifted at 0.6 s. The tap at 0.9 s finds tube 2 still busy and its top colour blue,
    // which red cannot join, so the pour is sped up and tube 0 stays selected without pouring.
    const TapCase cases[] = {
        {"lift a tube with water", {0}, Lifted::Tube0, false, 1},
        {"tap the lifted tube: put back", {0, 0}, Lifted::None, false, 1},
        {"tube that cannot receive: switch", {0, 1}, Lifted::Tube1, false, 1},
        {"switch ignores what the new one can give", {0, 3}, Lifted::Tube3, false, 1},
        {"pour into an empty tube", {0, 2}, Lifted::None, true, 1},
        {"pour onto the same colour", {0, 4}, Lifted::None, true, 1},
        {"nothing lifted, empty tube: nothing", {2}, Lifted::None, false, 1},
        {"nothing lifted, busy tube: speed up", {0, 2, 2}, Lifted::None, true, 2.5f},
        {"lifted, busy tube that cannot take it: speed up, stay", {3, 2, 0, 2}, Lifted::Tube0, false, 2.5f},
        {"lifted, tap on empty space: put back", {0, kSpace}, Lifted::None, false, 1},
        {"nothing lifted, empty space: nothing", {kSpace}, Lifted::None, false, 1},
        {"empty space after a pour: the pour runs on", {0, 2, kSpace}, Lifted::None, true, 1},
        {"put back by empty space, then lift another", {0, kSpace, 3}, Lifted::Tube3, false, 1},
    };
    for (const TapCase& c : cases) {
        Load(kBoard);
        for (size_t k = 0; k < c.taps.size(); ++k) {
            // The wait comes before each tap but the first, so no game time is added after the
            // last tap and the time scale can be read just as that tap left it.
            if (k > 0) h.Seconds(0.3f);
            if (c.taps[k] == kSpace)
                h.TapWorld(kEmptySpace);
            else
                Tap(c.taps[k]);
        }
        EXPECT_FLOAT_EQ(Time::timeScale, c.timeScale) << c.name;
        h.Seconds(0.3f);
        // Looked up only after the taps, on the board this row loaded. None becomes null, which is
        // also what the giver must be once its pour has begun: {0, 2} expects no selection while
        // tube 0 is busy.
        Tube* expected = c.lifted == Lifted::None    ? nullptr
                         : c.lifted == Lifted::Tube0 ? tube(0)
                         : c.lifted == Lifted::Tube1 ? tube(1)
                                                     : tube(3);
        EXPECT_EQ(play->giver, expected) << c.name;
        EXPECT_EQ(tube(0)->busy(), c.pouring0) << c.name;
        if (expected) {
            // The 0.3 s stepped above must be enough for the lift to finish, since the tolerance
            // is far smaller than the half unit travelled.
            EXPECT_LT(
                Vec2::Distance(expected->transform().position().xy(), expected->idlePos + Vec2{0, 0.5f}),
                1e-3f)
                << c.name << ": the lifted tube hovers half a unit up";
        }
    }
}

// The tube that stops being the selection goes home: when another tube is lifted instead, when it is
// tapped again, and when the level is won while it hovers.
TEST_F(BoardTest, ALiftedTubeThatIsLetGoReturnsToItsPlace) {
    struct Case {
        const char* name;
        std::vector<Slots> board;
        std::vector<int> taps;  // 0.3 s apart
        int letGo;              // the tube that must be back at rest
    };
    // Tap 0 lifts the single red, tap 1 sends it onto the three reds, and tap 2 lifts the full
    // blue tube 0.3 s later. The red completes tube 1 and with it the level, so the win arrives
    // while tube 2 is the selection.
    const std::vector<Slots> lastPour = {{_, _, _, R}, {_, R, R, R}, {B, B, B, B}};
    const Case cases[] = {
        {"another tube lifted instead", kBoard, {0, 1}, 0},
        {"the lifted tube tapped again", kBoard, {0, 0}, 0},
        {"the level won while it hovers", lastPour, {0, 1, 2}, 2},
    };
    for (const Case& c : cases) {
        Load(c.board);
        for (size_t k = 0; k < c.taps.size(); ++k) {
            if (k > 0) h.Seconds(0.3f);
            Tap(c.taps[k]);
        }
        h.Seconds(1.5f);  // a return takes under a second
        // Measured against the resting place in both axes, so a tube left aside fails just as one
        // left hovering does.
        EXPECT_LT(Vec2::Distance(tube(c.letGo)->transform().position().xy(), tube(c.letGo)->idlePos), 1e-3f)
            << c.name << ": the let-go tube stayed up";
    }
}

// Two pours overlap here. The second starts 0.6 s after the first lift, before the first has
// landed, so the count of pours in flight reaches 2.
TEST_F(BoardTest, PourStacksDrawingOrderByPoursInFlight) {
    Load({{_, _, _, R}, {_, _, _, B}, {_, _, _, _}, {_, _, _, _}, {G, G, G, G}});
    Tap(0);
    h.Seconds(0.3f);
    Tap(2);
    EXPECT_EQ(play->plusOrder, 1);
    // The giver takes its order from the receiver, not from its own place, plus the number of
    // pours in flight. With a single row whose tubes rest at order 3, the first giver is drawn at
    // 4 and the second at 5, so the later one lies on top.
    EXPECT_EQ(tube(0)->sortingGroup->sortingOrder, tube(2)->originOrder + 1);
    Tap(1);
    h.Seconds(0.3f);
    Tap(3);
    EXPECT_EQ(play->plusOrder, 2);
    EXPECT_EQ(tube(1)->sortingGroup->sortingOrder, tube(3)->originOrder + 2);
    ASSERT_TRUE(Settle());
    // The count must come back to zero once everything has landed, or the drawing orders would
    // climb from pour to pour.
    EXPECT_EQ(play->plusOrder, 0);
}

TEST_F(BoardTest, TutorialLevelOnlyStartsFromTheFirstTubeAndGuidesToTheSecond) {
    GameObject* hand = nullptr;
    Text* hint = nullptr;
    // The tutorial's board: red over three blues, three reds, one blue.
    const std::vector<Slots> tutorial = {{R, B, B, B}, {_, R, R, R}, {_, _, _, B}};
    Load(tutorial, 0);
    // The hand and the text are made after the first load because the play object has to exist
    // before they can be assigned. The level is then loaded a second time, so that the load itself
    // places the hand and hides the text.
    h.Build([&] {
        hand = GameObject::Create("Hand");
        hint = GameObject::Create("Hint")->AddComponent<Text>();
    });
    play->hand = hand;
    play->tutorialText = hint;
    play->LoadLevel(LevelOf(tutorial), 0);
    EXPECT_TRUE(hand->activeSelf());
    // The hand stands five units below the tube it points at. At load it is there at once; later
    // it glides, which is why the next position check waits half a second and allows a wider
    // tolerance.
    EXPECT_EQ(hand->transform().position().xy(), (tube(0)->idlePos - Vec2{0, 5}));
    EXPECT_FALSE(hint->gameObject()->activeSelf());

    // Tube 1 holds water and could be lifted on any ordinary level, so a null giver here comes
    // from the tutorial's restriction alone.
    Tap(1);
    EXPECT_EQ(play->giver, nullptr) << "only tube 0 can be lifted first";
    Tap(0);
    EXPECT_EQ(play->giver, tube(0));
    EXPECT_EQ(play->tutorialGuide().pointedAt(), 1);
    EXPECT_EQ(hint->text, "Click to Pour Water");
    EXPECT_TRUE(hint->gameObject()->activeSelf());
    h.Seconds(0.5f);
    EXPECT_LT(Vec2::Distance(hand->transform().position().xy(), tube(1)->idlePos - Vec2{0, 5}), 1e-2f);
    Tap(0);
    EXPECT_EQ(play->giver, tube(0)) << "the tutorial tube stays lifted";
    h.TapWorld(kEmptySpace);
    EXPECT_EQ(play->giver, tube(0)) << "also when empty space is tapped";
    Tap(1);
    EXPECT_TRUE(tube(0)->busy());
    EXPECT_TRUE(hand->activeSelf()) << "the hand goes on to the next step";
    // With the red gone, three blues stand in tube 0 and one in tube 2. Joining them wins in
    // either direction, and the hand moves on to tube 2 while tube 0 is still pouring.
    EXPECT_EQ(play->tutorialGuide().pointedAt(), 2);
    EXPECT_FALSE(hint->gameObject()->activeSelf());

    // Level 1 shows the rule until it is won; later levels show nothing.
    play->LoadLevel(LevelOf({{_, _, _, R}, {_, R, R, R}, {B, B, B, B}}), 1);
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_TRUE(hint->gameObject()->activeSelf());
    EXPECT_EQ(hint->text, "Only SAME COLOR water can be poured on top of each other");
    Tap(0);
    h.Seconds(0.3f);
    Tap(1);
    ASSERT_TRUE(h.StepUntil([&] { return play->won; }, 5));
    EXPECT_FALSE(hint->gameObject()->activeSelf()) << "the rule goes with the win, before the panel";
    play->LoadLevel(LevelOf({{_, _, _, R}, {_, _, R, R}}), 2);
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_FALSE(hint->gameObject()->activeSelf());
}

// The guide's search: every first pour of a shortest way to the win, over the tube rule.
TEST(TutorialGuideSearch, FindsEveryShortestFirstPour) {
    using Step = TutorialGuide::Step;
    // A step is giver, receiver and units moved: {0, 2, 3} pours three blues from tube 0 into tube
    // 2. A board already won and one that cannot be won both give an empty list, so the list alone
    // does not tell them apart.
    struct Case {
        const char* name;
        TutorialGuide::Board board;
        std::vector<Step> steps;
    } cases[] = {
        {"tutorial start", {{R, B, B, B}, {_, R, R, R}, {_, _, _, B}}, {{0, 1, 1}}},
        {"tutorial second step: two ways",
         {{_, B, B, B}, {R, R, R, R}, {_, _, _, B}},
         {{0, 2, 3}, {2, 0, 1}}},
        {"already won", {{R, R, R, R}, {_, _, _, _}}, {}},
        {"cannot be won (three reds)", {{_, _, _, R}, {_, _, R, R}, {B, B, B, B}}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Step> got = TutorialGuide::ShortestFirstSteps(c.board);
        // The order in which the search finds its steps is not part of what is tested. Sorting by
        // giver is enough, as no expected list has two steps from the same tube.
        std::sort(got.begin(), got.end(), [](const Step& a, const Step& b) { return a.giver < b.giver; });
        EXPECT_EQ(got, c.steps) << c.name;
    }
}

TEST_F(BoardTest, LevelLoadPutsTheLiftedTubeBack) {
    Load(kBoard);
    Tap(0);
    h.Seconds(0.3f);
    ASSERT_EQ(play->giver, tube(0));
    play->LoadLevel(LevelOf(kBoard), 2);
    EXPECT_EQ(play->giver, nullptr);
    // One frame is all the tube gets, and the comparison is exact: the load sets it down at its
    // place instead of letting it glide back.
    h.Frames(1);
    EXPECT_EQ(tube(0)->transform().position().xy(), tube(0)->idlePos);
    Tap(1);
    EXPECT_EQ(play->giver, tube(1)) << "the next tap lifts rather than pours from the old selection";
}

// Each unit is a colour with its tube and slot. Two tubes plus one empty make three, so tube 2
// exists and may hold water too. Units 0, 1, 5 and 7 are kept; 2 and 4 name no tube, 3 names no
// slot, and 6 finds slot 3 of tube 0 taken by unit 0.
TEST_F(BoardTest, LevelRecordBecomesTubesAndSkipsUnitsThatFitNowhere) {
    Load(kBoard);
    LevelData level;
    level.tubeCount = 2;
    level.empty = 1;
    level.ballDatas = {{R, {0, 3}},  {B, {1, 2}}, {G, {7, 0}}, {B, {0, 5}},
                       {R, {-1, 1}}, {G, {1, 3}}, {G, {0, 3}}, {B, {2, 0}}};
    // Cleared after the first load, so the counts below belong to the damaged record alone.
    h.ClearLog();
    play->LoadLevel(level, 11);
    ASSERT_EQ(play->tubes.size(), 3u);
    EXPECT_EQ(SlotsOf(0), (Slots{_, _, _, R})) << "the first unit keeps a slot two units name";
    EXPECT_EQ(SlotsOf(1), (Slots{_, _, B, G}));
    // A unit with nothing beneath it stays in the slot the record names; loading does not let it
    // sink to the bottom.
    EXPECT_EQ(SlotsOf(2), (Slots{B, _, _, _}));
    EXPECT_EQ(h.CountLogged("level 12: water unit"), 4);
    EXPECT_EQ(
        h.CountLogged("water unit 6 (colour 2 at tube 0, slot 3) was left out: the slot already holds water"),
        1);
    EXPECT_EQ(h.CountLogged("water unit 2 (colour 2 at tube 7, slot 0) was left out: no such tube"), 1);
    EXPECT_EQ(h.CountLogged("water unit 3 (colour 1 at tube 0, slot 5) was left out: no such slot"), 1);
    EXPECT_EQ(h.CountLogged("water unit 4 (colour 0 at tube -1, slot 1) was left out: no such tube"), 1);
}

// The two counts are added and the sum is held between 0 and 64. Exactly 64 (60 + 4) passes
// without a log line, -5 + 2 gives an empty board, and 3 - 1 gives two tubes. Only a sum above the
// upper limit is logged.
TEST_F(BoardTest, DamagedTubeCountsBuildABoundedBoard) {
    struct Case {
        int tubeCount, empty;
        size_t tubes;
        bool logged;
    } cases[] = {
        {INT_MAX, 2, 64, true},  // the sum must not wrap round to a negative count
        {1000000, 0, 64, true}, {60, 4, 64, false}, {-5, 2, 0, false}, {3, -1, 2, false},
    };
    Load(kBoard);
    for (const Case& c : cases) {
        LevelData level;
        level.tubeCount = c.tubeCount;
        level.empty = c.empty;
        level.ballDatas = {{R, {0, 3}}};
        h.ClearLog();
        play->LoadLevel(level, 4);
        EXPECT_EQ(play->tubes.size(), c.tubes) << c.tubeCount << " + " << c.empty;
        EXPECT_EQ(h.CountLogged("level 5 asks for"), c.logged ? 1 : 0) << c.tubeCount << " + " << c.empty;
        // Ids must match the positions after every load, also when a small board follows one of 64
        // tubes.
        for (size_t i = 0; i < play->tubes.size(); ++i) EXPECT_EQ(play->tubes[i]->id, static_cast<int>(i));
    }
}

TEST_F(BoardTest, StoredStyleOutsideThePoolsFallsBackToTheFirstWithOneLine) {
    // Stored before the first load, so all three loads below meet the bad value, yet it may be
    // logged only once.
    Prefs::SetInt("CurrentTubeID", 99);
    h.ClearLog();
    Load(kBoard);
    play->LoadLevel(LevelOf(kBoard), 2);
    play->LoadLevel(LevelOf(kBoard), 2);
    EXPECT_EQ(play->currentTubeID(), 0);
    EXPECT_EQ(h.CountLogged("CurrentTubeID 99"), 1);
    for (Tube* t : play->tubes)
        EXPECT_EQ(t->gameObject()->parent(), play->tubePools[0]->origin->gameObject()->parent());
    // Three loads of the same board leave the pool at one board's worth of tubes: they are reused,
    // not added to.
    EXPECT_EQ(play->tubePools[0]->tubes.size(), kBoard.size());
}

TEST_F(BoardTest, ChoosingAnotherStyleRestartsWithItsTubes) {
    Load(kBoard);
    Tap(0);
    h.Seconds(0.3f);
    Tap(2);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(play->moves.size(), 1u);
    play->SelectTube(0);
    // The recorded pour serves as the probe: a reload would have emptied the list of moves.
    EXPECT_EQ(play->moves.size(), 1u) << "the stored style again: no reload";
    play->SelectTube(1);
    EXPECT_EQ(Prefs::GetInt("CurrentTubeID"), 1);
    EXPECT_TRUE(play->moves.empty());
    for (Tube* t : play->tubes)
        EXPECT_NE(std::find(play->tubePools[1]->tubes.begin(), play->tubePools[1]->tubes.end(), t),
                  play->tubePools[1]->tubes.end());
    // The old style's tubes stay in their pool but must be switched off, or they would still stand
    // on the board among the new ones.
    for (Tube* t : play->tubePools[0]->tubes) EXPECT_FALSE(t->gameObject()->activeSelf());
    EXPECT_EQ(SlotsOf(0), kBoard[0]);
}

TEST_F(BoardTest, AButtonOverEmptySpaceOnlyPressesTheButton) {
    Load(kBoard);
    int clicks = 0;
    h.Build([&] {
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        auto* obj = GameObject::Create("Button", canvas);
        auto* rt = obj->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->sizeDelta = {400, 200};
        // The button is centred at (0, -850) and measures 400 by 200, so in world units it covers
        // heights from -9.5 to -7.5. The last tap, 2.5 units higher at -6, therefore misses it and
        // counts as empty space.
        rt->anchoredPosition = kEmptySpace * 100.0f;  // 100 canvas pixels a world unit
        auto* button = obj->AddComponent<Button>();
        button->targetGraphic = obj->AddComponent<Image>();
        button->onClick.AddListener([&] { ++clicks; });
    });
    h.Frames(1);
    Tap(0);
    h.Seconds(0.3f);
    h.TapWorld(kEmptySpace);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(play->giver, tube(0)) << "the button took the tap; the tube stays lifted";
    h.TapWorld(kEmptySpace + Vec2{0, 2.5f});
    EXPECT_EQ(play->giver, nullptr) << "beside the button the tap puts the tube back";
}

// The top bar's "HARD" shows on the peaks of the difficulty curve (every tenth level from LEVEL 10
// on), never on the tutorial or the colour-rule level, and goes with the next load.
TEST_F(BoardTest, TheHardBadgeShowsOnThePeaksOfTheCurve) {
    Load({{_, _, _, R}, {_, _, R, R}}, 2);
    GameObject* badge = nullptr;
    h.Build([&] { badge = GameObject::Create("HardBadge"); });
    play->hardBadge = badge;
    // Indices start at 0 and titles at 1, so index 9 is LEVEL 10 and index 2019 is LEVEL 2020.
    // Peaks are followed by ordinary levels (9 then 10, 2019 then 2020) to show that the next load
    // takes the badge away again.
    const std::pair<int, bool> cases[] = {{0, false},  {1, false}, {8, false},   {9, true},
                                          {10, false}, {19, true}, {2019, true}, {2020, false}};
    for (const auto& [level, hard] : cases) {
        play->LoadLevel(LevelOf({{_, _, _, R}, {_, _, R, R}}), level);
        EXPECT_EQ(badge->activeSelf(), hard) << "level index " << level;
        EXPECT_EQ(GamePlay::LevelTitle(level), "LEVEL " + std::to_string(level + 1));
    }
}
