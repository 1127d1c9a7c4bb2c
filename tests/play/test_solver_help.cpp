// Help from the solver on real boards, through real taps on the fixed clock: the hint lifts the giver
// and marks the receiver and is paid once, never when the balance is short or no pour can be shown;
// an answer for a board that has moved on is dropped; the dead-end notice comes and goes with the
// board (the extra tube counted only once added); the fewest pours match `decant solve`; the best
// pour count is stored with the win. The solver's answers come back from its worker thread, so the
// tests wait for them (bounded) and never for time.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "levels/DataManager.h"
#include "play/BoardAdvisor.h"
#include "play/SolverHelp.h"
#include "puzzle/LevelFile.h"
#include "scenes/Hud.h"
#include "services/ads/BridgeController.h"
#include "tubes/BoardFixture.h"
#include "ui/PourScoreLine.h"

namespace {
constexpr int R = 0, B = 1, G = 2;
using Kind = BoardAdvisor::Kind;
using Tovrin::Bridge::BridgeController;

// Every video is watched to the end (the extra tube comes at once).
class RewardingClient final : public TovrinMobileAds::AdvertClient {
public:
    bool ShowIntersitial(const CallbackEvent& onClosed) override {
        onClosed.Invoke();
        return false;
    }
    bool ShowRewarded(const CallbackEvent& onRewarded, const CallbackEvent&) override {
        onRewarded.Invoke();
        return true;
    }
};

// The only good first pour is 0 -> 1 (red onto red completes tube 1; then the blue of tube 2 finishes
// tube 0). Tube 3 offers pours that lead nowhere faster.
const std::vector<Slots> kTwoPours = {{R, B, B, B}, {_, R, R, R}, {_, _, _, B}, {_, _, _, _}};
// Winnable in six pours, but pouring tube 2 into tube 3 leaves a board that cannot be won, though
// pours are still possible; one more empty tube would rescue it.
const std::vector<Slots> kTrap = {{R, R, B, G}, {B, B, R, R}, {G, B, G, G}, {_, _, _, _}};
// Both tubes full and mixed: not a single pour.
const std::vector<Slots> kStuck = {{R, B, R, B}, {B, R, B, R}};
// One pour from the win.
const std::vector<Slots> kLastMove = {{_, _, _, R}, {_, R, R, R}, {B, B, B, B}, {_, _, _, _}};
}  // namespace

class SolverHelpTest : public BoardTest {
protected:
    SolverHelp* help = nullptr;
    DataManager* data = nullptr;
    Hud::HelpRow row;
    Hud::Notice notice;
    GameObject* replay = nullptr;
    size_t maxStates = BoardAdvisor::kMaxStates;

    void SetUp() override { BridgeController::SetAdvertClient(std::make_unique<RewardingClient>()); }
    void TearDown() override { BridgeController::SetAdvertClient(nullptr); }

    // The board with the help wired as the game scene wires it, a progress store that does not load the
    // library, and `balance` drops.
    void LoadWithHelp(const std::vector<Slots>& tubes, int balance, int levelIndex = 5, int price = 25,
                      bool firstFree = false) {
        Load(tubes, levelIndex);
        h.Build([&] {
            GameObject::Create("Bridge")->AddComponent<BridgeController>();
            data = GameObject::Create("DataManager")->AddComponent<DataManager>();
            data->SetEnabled(false);
            GameObject* canvas = Hud::MakeCanvas("HudCanvas", 0);
            row = Hud::BuildHelpRow(canvas);
            notice = Hud::BuildDeadEndNotice(canvas);
            replay = GameObject::Create("Replay", canvas);
            help = GameObject::Create("SolverHelp")->AddComponent<SolverHelp>();
            help->maxStates = maxStates;
            help->hintPrice = price;
            help->firstHintFree = firstFree;
            help->hintBtn = row.hintBtn;
            help->hintPriceText = row.hintPriceText;
            help->hintMarker = GameObject::Create("HintMarker");
            help->deadEndNotice = notice.root;
            help->deadEndText = notice.text;
            help->rewindObj = row.rewindBtn->gameObject();
            help->replayObj = replay;
            help->moreTubeObj = row.moreTubeBtn->gameObject();
            row.hintBtn->onClick.AddListener([help = Handle<SolverHelp>(help)] {
                if (SolverHelp* s = help.get()) s->_Hint();
            });
            row.rewindBtn->onClick.AddListener([] { GamePlay::instance()->_Rewind(); });
            row.moreTubeBtn->onClick.AddListener([] { GamePlay::instance()->_MoreTube(); });
        });
        Prefs::SetInt("currentLevel", levelIndex);
        Prefs::SetInt("waterDrop", balance);
    }
    void TapButton(Button* b) {
        Vec2 c[4];
        b->GetComponent<RectTransform>()->GetScreenCorners(c);
        h.TapScreen((c[0] + c[2]) * 0.5f);
    }
    // Steps frames until the board is at rest and the solver has answered every question about it.
    // The answers come from a worker thread: this waits on it, a bounded real wait, never on game time.
    bool Answered() {
        if (!Settle()) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            h.Frames(1);
            if (help->pendingQuestions() == 0 && help->currentAdvice()) return true;
            MainThread::WaitForWork(std::chrono::milliseconds(5));
        }
        return false;
    }
    void Pour(int from, int to) {
        Tap(from);
        h.Seconds(0.3f);
        Tap(to);
    }
    int Balance() const { return Prefs::GetInt("waterDrop"); }
    bool Lifted(int i) const { return play->giver == tube(i); }
};

TEST_F(SolverHelpTest, AHintLiftsTheGiverMarksTheReceiverAndIsPaidOnce) {
    LoadWithHelp(kTwoPours, 100);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(row.hintPriceText->text, "25");
    TapButton(row.hintBtn);
    ASSERT_TRUE(help->hintShown());
    EXPECT_TRUE(Lifted(0));
    EXPECT_EQ(help->hintGiver(), tube(0));
    EXPECT_EQ(help->hintReceiver(), tube(1));
    EXPECT_TRUE(help->hintMarker->activeSelf());
    EXPECT_EQ(Balance(), 75);
    h.Seconds(0.5f);
    EXPECT_EQ(SlotsOf(1), (Slots{_, R, R, R})) << "nothing is poured for the player";

    TapButton(row.hintBtn);  // the hint already shows: a second press costs nothing
    EXPECT_EQ(Balance(), 75);

    // The player follows it: the marks go, and the next hint is for the new board.
    Tap(1);
    EXPECT_FALSE(help->hintShown());
    EXPECT_FALSE(help->hintMarker->activeSelf());
    ASSERT_TRUE(Answered());
    TapButton(row.hintBtn);
    EXPECT_TRUE(Lifted(2));
    EXPECT_EQ(help->hintReceiver(), tube(0));
    EXPECT_EQ(Balance(), 50);
}

TEST_F(SolverHelpTest, TheFirstHintOfALevelIsFreeWhenTheDesignSaysSo) {
    LoadWithHelp(kTwoPours, 30, 5, 25, true);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(row.hintPriceText->text, "FREE");
    TapButton(row.hintBtn);
    ASSERT_TRUE(help->hintShown());
    EXPECT_EQ(Balance(), 30);
    EXPECT_EQ(row.hintPriceText->text, "25");
    Tap(0);  // put the lifted giver back: that answers the hint too
    EXPECT_FALSE(help->hintShown());
    TapButton(row.hintBtn);
    EXPECT_TRUE(help->hintShown());
    EXPECT_EQ(Balance(), 5);
}

// The free hint is stored with its level: starting the game again (or the level again) does not hand
// out a second one, and the next level has its own.
TEST_F(SolverHelpTest, TheFreeHintStaysTakenAfterARelaunch) {
    LoadWithHelp(kTwoPours, 30, 5, 25, true);
    ASSERT_TRUE(Answered());
    TapButton(row.hintBtn);
    ASSERT_TRUE(help->hintShown());
    EXPECT_EQ(Balance(), 30);

    const std::pair<int, const char*> relaunches[] = {{5, "25"}, {5, "25"}, {6, "FREE"}};
    for (const auto& [level, price] : relaunches) {
        LoadWithHelp(kTwoPours, 30, level, 25, true);
        ASSERT_TRUE(Answered());
        EXPECT_EQ(row.hintPriceText->text, price) << "level " << level;
    }
    TapButton(row.hintBtn);  // level 6's free hint
    EXPECT_EQ(Balance(), 30);
    LoadWithHelp(kTwoPours, 30, 6, 25, true);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(row.hintPriceText->text, "25");
}

// The daily puzzle (level -1) is no level of the progress: its free hint leaves the record of the
// progress level's free hint as it was.
TEST_F(SolverHelpTest, TheDailyPuzzlesFreeHintLeavesTheLevelsOwnTaken) {
    LoadWithHelp(kTwoPours, 30, 5, 25, true);
    ASSERT_TRUE(Answered());
    TapButton(row.hintBtn);
    ASSERT_TRUE(help->hintShown());
    LoadWithHelp(kTwoPours, 30, -1, 25, true);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(row.hintPriceText->text, "FREE");
    TapButton(row.hintBtn);
    ASSERT_TRUE(help->hintShown());
    EXPECT_EQ(Balance(), 30);
    LoadWithHelp(kTwoPours, 30, 5, 25, true);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(row.hintPriceText->text, "25") << "the daily's hint gave level 6 its free one back";
}

TEST_F(SolverHelpTest, NoHintAndNoChargeWhenTheBalanceIsShortOrNoPourCanBeShown) {
    struct Case {
        const char* name;
        std::vector<Slots> board;
        int balance;
    } cases[] = {
        {"balance short of the price", kTwoPours, 24},
        {"no pour at all", kStuck, 100},
    };
    for (const Case& c : cases) {
        LoadWithHelp(c.board, c.balance);
        ASSERT_TRUE(Answered()) << c.name;
        TapButton(row.hintBtn);
        h.Frames(2);
        EXPECT_FALSE(help->hintShown()) << c.name;
        EXPECT_EQ(play->giver, nullptr) << c.name;
        EXPECT_EQ(Balance(), c.balance) << c.name;
    }
    // A dead end with pours left: the hint has nothing to show either.
    LoadWithHelp(kTrap, 100);
    Pour(2, 3);
    ASSERT_TRUE(Answered());
    ASSERT_EQ(help->currentAdvice()->kind, Kind::DeadEnd);
    TapButton(row.hintBtn);  // greyed out
    help->_Hint();           // and even if a press came through
    h.Frames(2);
    EXPECT_FALSE(help->hintShown());
    EXPECT_EQ(Balance(), 100);
}

TEST_F(SolverHelpTest, AHintAskedDuringAPourIsShownOnceTheWaterHasLanded) {
    LoadWithHelp(kTwoPours, 100);
    ASSERT_TRUE(Answered());
    Pour(0, 3);  // red into the empty tube: the board is now {_,B,B,B} {_,R,R,R} {_,_,_,B} {_,_,_,R}
    h.Seconds(0.2f);
    ASSERT_TRUE(tube(0)->busy());
    TapButton(row.hintBtn);
    EXPECT_FALSE(help->hintShown()) << "no hint for water still on its way";
    // The hint lifts a tube, so the board never comes to rest: wait for the hint itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!help->hintShown() && std::chrono::steady_clock::now() < deadline) {
        h.Frames(1);
        MainThread::WaitForWork(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(help->hintShown());
    EXPECT_FALSE(tube(0)->busy());
    EXPECT_EQ(Balance(), 75);
    // Two pours are left either way; both start from a settled board the player can see.
    EXPECT_NE(help->hintGiver(), nullptr);
    EXPECT_EQ(play->giver, help->hintGiver());
}

TEST_F(SolverHelpTest, AHintForABoardThatChangedMeanwhileIsDroppedUnpaid) {
    LoadWithHelp(kTwoPours, 100);
    ASSERT_TRUE(Answered());
    help->advisorForTests()->Hold(true);  // the next answer stays in flight
    Pour(0, 3);                           // a pour the player chose
    ASSERT_TRUE(Settle());
    h.Frames(2);
    ASSERT_EQ(help->pendingQuestions(), 1);
    TapButton(row.hintBtn);
    EXPECT_FALSE(help->hintShown()) << "no answer yet";
    Pour(3, 1);  // the board moves on while the solver works
    help->advisorForTests()->Hold(false);
    ASSERT_TRUE(Answered());
    h.Frames(2);
    EXPECT_TRUE(h.Logged("an answer for an earlier board was dropped"));
    EXPECT_FALSE(help->hintShown());
    EXPECT_EQ(Balance(), 100);
}

TEST_F(SolverHelpTest, AWinBeforeTheWorkerAnswersStillKnowsTheFewestPours) {
    LoadWithHelp(kTwoPours, 0);
    help->advisorForTests()->Hold(true);  // a loaded machine: the level's question stays with the worker
    h.Frames(2);
    ASSERT_GE(help->pendingQuestions(), 1);
    EXPECT_EQ(help->fewestPours(), -1);
    EXPECT_EQ(help->FewestPoursForWin(), 2) << "the win works the starting board out itself";
    help->advisorForTests()->Hold(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (help->pendingQuestions() > 0 && std::chrono::steady_clock::now() < deadline) {
        h.Frames(1);
        MainThread::WaitForWork(std::chrono::milliseconds(5));
    }
    h.Frames(2);
    EXPECT_EQ(help->fewestPours(), 2) << "the late answer changes nothing";
}

TEST_F(SolverHelpTest, TheDeadEndNoticeComesWithTheTrapAndARewindClearsIt) {
    LoadWithHelp(kTrap, 0);
    ASSERT_TRUE(Answered());
    EXPECT_FALSE(help->deadEndShown());
    EXPECT_EQ(help->currentAdvice()->pours, 6);
    Pour(2, 3);
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(help->deadEndShown());
    EXPECT_TRUE(notice.root->activeSelf());
    EXPECT_EQ(notice.text->text, SolverHelp::NoticeText(true)) << "the extra tube is still to be had";
    EXPECT_FALSE(row.hintBtn->interactable) << "nothing to hint at";
    h.Seconds(0.7f);
    EXPECT_GT(row.rewindBtn->gameObject()->transform().localScale().x, 1.01f) << "the rewind button pulses";

    TapButton(row.rewindBtn);
    ASSERT_TRUE(Answered());
    EXPECT_FALSE(help->deadEndShown());
    EXPECT_FALSE(notice.root->activeSelf());
    EXPECT_TRUE(row.hintBtn->interactable);
    EXPECT_FLOAT_EQ(row.rewindBtn->gameObject()->transform().localScale().x, 1.0f);
}

TEST_F(SolverHelpTest, TheExtraTubeCountsOnlyOnceItIsAdded) {
    LoadWithHelp(kTrap, 0);
    Pour(2, 3);
    ASSERT_TRUE(Answered());
    ASSERT_TRUE(help->deadEndShown()) << "the spare tube on offer does not make the board winnable";
    EXPECT_TRUE(help->extraTubeHelps());
    TapButton(row.moreTubeBtn);
    ASSERT_TRUE(h.StepUntil([&] { return play->tubes.size() == 5u; }, 1));
    ASSERT_TRUE(Answered());
    EXPECT_FALSE(help->deadEndShown()) << "with the tube added the board can be won";
    EXPECT_EQ(help->currentAdvice()->kind, Kind::Winnable);
}

TEST_F(SolverHelpTest, WithNoPourLeftTheNoticeShowsWithoutWaitingForTheSolver) {
    LoadWithHelp(kStuck, 0);
    help->advisorForTests()->Hold(true);
    h.Frames(2);
    EXPECT_TRUE(help->deadEndShown());
    EXPECT_EQ(help->currentAdvice(), nullptr) << "the solver has not answered";
    help->advisorForTests()->Hold(false);
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(help->deadEndShown());
}

TEST_F(SolverHelpTest, ASearchThatGivesUpShowsNothingChargesNothingAndSaysSo) {
    maxStates = 3;
    LoadWithHelp(kTrap, 100);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(help->currentAdvice()->kind, Kind::Unknown);
    EXPECT_TRUE(h.Logged("solver help: gave up on this board"));
    TapButton(row.hintBtn);
    EXPECT_FALSE(help->hintShown());
    EXPECT_FALSE(help->deadEndShown());
    EXPECT_EQ(Balance(), 100);
}

TEST_F(SolverHelpTest, TheTutorialHasNoHint) {
    LoadWithHelp({{R, B, B, B}, {_, R, R, R}, {_, _, _, _}}, 100, 0);
    h.Frames(2);
    EXPECT_FALSE(row.hintBtn->gameObject()->activeSelf());
    help->_Hint();
    h.Frames(2);
    EXPECT_FALSE(help->hintShown());
    EXPECT_EQ(Balance(), 100);
}

namespace {
// `decant solve FILE`'s pour count, or -1.
int SolveCommandPours(const std::string& file) {
    const std::string cmd = std::string(std::getenv("DECANT_BIN")) + " solve " + file + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 256> line{};
    int pours = -1;
    while (fgets(line.data(), line.size(), p))
        if (std::sscanf(line.data(), "%d pours", &pours) == 1 &&
            std::string(line.data()).find("pours") != std::string::npos)
            break;
    pclose(p);
    return pours;
}
}  // namespace

TEST_F(SolverHelpTest, TheFewestPoursOfShippedLevelsMatchTheSolveCommand) {
    for (int n : {2, 12, 700, 2020}) {
        const std::string file =
            std::string(std::getenv("DECANT_ASSETS")) + "/Levels/" + LevelFile::FileName(n);
        const LevelParseResult parsed = LevelFile::ReadFile(file);
        ASSERT_TRUE(parsed) << file;
        Load(*parsed.level, n);
        h.Build([&] { help = GameObject::Create("SolverHelp")->AddComponent<SolverHelp>(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (help->fewestPours() < 0 && std::chrono::steady_clock::now() < deadline) {
            h.Frames(1);
            MainThread::WaitForWork(std::chrono::milliseconds(5));
        }
        const int expected = SolveCommandPours(file);
        ASSERT_GT(expected, 0) << file;
        EXPECT_EQ(help->fewestPours(), expected) << "level " << n;
    }
}

TEST_F(SolverHelpTest, TheWinShowsPoursBesideTheFewestAndStoresTheBest) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> pours;
        std::string line;
        int stored;
    } cases[] = {
        {"the fewest possible", {{0, 1}}, "1 pour, the fewest possible!", 1},
        {"a detour", {{0, 3}, {3, 1}}, "2 pours / fewest possible 1 / your best 1", 1},
    };
    Prefs::DeleteKey("bestPours7");
    for (const Case& c : cases) {
        LoadWithHelp(kLastMove, 0, 7);
        PourScoreLine* line = nullptr;
        h.Build([&] {
            auto* obj = GameObject::Create("PourLine");
            line = obj->AddComponent<PourScoreLine>();
            line->text = obj->AddComponent<Text>();
            obj->SetActive(false);
        });
        play->showFinishPanel = [line](const GamePlay::FinishShown& shown) {
            line->Show(shown.pours, shown.fewest, shown.previousBest);
        };
        ASSERT_TRUE(Answered()) << c.name;
        for (const auto& [from, to] : c.pours) {
            Pour(from, to);
            ASSERT_TRUE(Settle()) << c.name;
        }
        ASSERT_TRUE(h.StepUntil([&] { return line->gameObject()->activeSelf(); }, 3)) << c.name;
        EXPECT_EQ(line->text->text, c.line) << c.name;
        EXPECT_EQ(DataManager::BestPours(7), c.stored) << c.name;
        EXPECT_EQ(Prefs::GetInt("currentLevel"), 8) << "stored with the win, " << c.name;
    }
}

TEST(PourScoreLine, SaysWhatIsKnown) {
    struct Case {
        int used, fewest, best;
        const char* line;
    } cases[] = {
        {12, -1, -1, "12 pours"},
        {1, 1, -1, "1 pour, the fewest possible!"},
        {14, 11, -1, "14 pours / fewest possible 11"},
        {14, 11, 12, "14 pours / fewest possible 11 / your best 12"},
        {12, 11, 14, "12 pours / fewest possible 11"},  // a new best needs no older one beside it
    };
    for (const Case& c : cases) EXPECT_EQ(PourScoreLine::Describe(c.used, c.fewest, c.best), c.line);
}

TEST(BoardAdvisor, AnswersEveryKindOfBoard) {
    struct Case {
        const char* name;
        std::vector<Slots> board;
        size_t maxStates;
        Kind kind;
        int pours;
        bool noLegalPour;
    } cases[] = {
        {"won", {{R, R, R, R}, {_, _, _, _}}, 1000, Kind::Won, -1, false},
        {"winnable", kTwoPours, 1000, Kind::Winnable, 2, false},
        {"dead end with pours left",
         {{R, R, B, G}, {B, B, R, R}, {_, B, G, G}, {_, _, _, G}},
         100000,
         Kind::DeadEnd,
         -1,
         false},
        {"the same with one more tube",
         {{R, R, B, G}, {B, B, R, R}, {_, B, G, G}, {_, _, _, G}, {_, _, _, _}},
         100000,
         Kind::Winnable,
         6,
         false},
        {"no pour at all", kStuck, 1000, Kind::DeadEnd, -1, true},
        {"gave up", kTrap, 3, Kind::Unknown, -1, false},
    };
    for (const Case& c : cases) {
        LevelSolver solver(c.maxStates);
        const BoardAdvisor::Advice a =
            BoardAdvisor::Work(solver, LevelSolver::Board(c.board.begin(), c.board.end()));
        EXPECT_EQ(a.kind, c.kind) << c.name;
        EXPECT_EQ(a.pours, c.pours) << c.name;
        EXPECT_EQ(a.noLegalPour, c.noLegalPour) << c.name;
        EXPECT_EQ(a.firstPour.has_value(), c.kind == Kind::Winnable) << c.name;
    }
    LevelSolver solver;
    const auto a = BoardAdvisor::Work(solver, LevelSolver::Board(kTwoPours.begin(), kTwoPours.end()));
    EXPECT_EQ(a.firstPour, (LevelSolver::Move{0, 1}));
}

// Answers come back on the thread that drains the main-thread queue, in the order asked, each with its
// own generation; an advisor destroyed with questions still queued stops cleanly.
TEST(BoardAdvisor, AnswersArriveOnTheMainThreadInOrder) {
    MainThread::Clear();
    std::vector<uint64_t> answered;
    const std::thread::id main = std::this_thread::get_id();
    bool onMain = true;
    {
        BoardAdvisor advisor;
        for (uint64_t g : {7, 8, 9})
            advisor.Ask(LevelSolver::Board(kTrap.begin(), kTrap.end()), g,
                        [&](const BoardAdvisor::Advice& a) {
                            answered.push_back(a.generation);
                            onMain = onMain && std::this_thread::get_id() == main;
                        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (advisor.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
            MainThread::WaitForWork(std::chrono::milliseconds(5));
            MainThread::Drain();
        }
        EXPECT_EQ(advisor.pending(), 0);
        advisor.Hold(true);
        for (int i = 0; i < 4; ++i) advisor.Ask(LevelSolver::Board(kTrap.begin(), kTrap.end()), 99, nullptr);
    }  // destroyed while held and with questions queued
    MainThread::Drain();
    EXPECT_EQ(answered, (std::vector<uint64_t>{7, 8, 9}));
    EXPECT_TRUE(onMain);
    MainThread::Clear();
}
