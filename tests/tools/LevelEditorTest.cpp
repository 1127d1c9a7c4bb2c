// The level editor as a designer drives it: the real editor scene on the fixed clock, with taps and
// typing through the real input path, writing into a private data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/MainThread.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "harness/SceneHarness.h"
#include "harness/TestFiles.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "puzzle/LevelFile.h"
#include "puzzle/LevelSolver.h"
#include "scenes/EditorScene.h"
#include "scenes/Scenes.h"
#include "tools/BallPosEditor.h"
#include "tools/ColorSelection.h"
#include "tools/EditorVerdict.h"
#include "tools/LevelEditor.h"
#include "tools/TubeEditor.h"
#include "tubes/Tube.h"

namespace fs = std::filesystem;

struct EditorVerdictProbe {
    static void Answer(EditorVerdict* v, uint64_t version, const LevelSolver::Result& r) {
        v->Receive(version, r);
    }
};

namespace {

class LevelEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = testfiles::FreshFolder("decant_editor_",
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(Platform::SetDataPath(data.string()));
        harness = std::make_unique<SceneHarness>();
    }
    void TearDown() override {
        harness.reset();
        EditorScene::openAtStart.clear();
        Platform::ResetDataPath();
        fs::remove_all(data);
    }

    void Open() {
        Scenes::RegisterAll(false);
        harness->LoadScene(Scenes::kEditorScene);
        harness->Frames(2);
        editor = LevelEditor::instance();
        palette = ColorSelection::instance();
        ASSERT_TRUE(editor && palette);
    }

    static Vec2 Centre(Component* c) {
        Vec2 corners[4];
        c->GetComponent<RectTransform>()->GetScreenCorners(corners);
        return (corners[0] + corners[2]) * 0.5f;
    }
    void Tap(Component* c) { harness->TapScreen(Centre(c)); }
    // Clicks the field, wipes it, types `text` and presses Return, as at a keyboard.
    void Type(InputField* field, const std::string& text) {
        Tap(field);
        for (size_t i = 0; i < field->text().size() + 2; ++i) Input::QueueKeyDown(Key::Backspace);
        if (!text.empty()) Input::QueueText(text);
        harness->Frames(1);
        Input::QueueKeyDown(Key::Return);
        harness->Frames(2);
    }
    BallPosEditor* Cell(int tube, int slot) const { return editor->tubes.at(tube)->ballPosEditors.at(slot); }
    void Pick(int colour) { Tap(palette->selectColorBtns.at(colour)); }
    void Paint(int tube, int slot, int colour) {
        Pick(colour);
        Tap(Cell(tube, slot));
    }
    // Paints `rows[t][s]` into tube t, slot s (-1: leave the cell empty).
    void PaintBoard(const std::vector<std::vector<int>>& rows) {
        for (size_t t = 0; t < rows.size(); ++t)
            for (size_t s = 0; s < rows[t].size(); ++s)
                if (rows[t][s] >= 0) Paint(static_cast<int>(t), static_cast<int>(s), rows[t][s]);
    }
    bool SaveEnabled() const { return editor->saveBtn->interactable; }
    // What a palette button says: its count, or "done" for the check mark that replaces it (and then
    // only the mark: no count beside it).
    std::string Label(int colour) const {
        const SelectColorBtn* b = palette->selectColorBtns.at(colour);
        const bool mark = b->doneMark && b->doneMark->activeSelf();
        if (mark) return b->text->text.empty() ? "done" : "done and " + b->text->text;
        return b->text->text;
    }
    // The worker answers in its own time: wait on its hand-over, stepping frames, never on a clock.
    void WaitForVerdict() {
        harness->Frames(1);  // the verdict looks at the board in the next frame's update
        for (int i = 0; i < 600 && editor->verdict->state() == EditorVerdict::State::Checking; ++i) {
            MainThread::WaitForWork(std::chrono::milliseconds(50));
            harness->Frames(1);
        }
        harness->Frames(1);
    }
    std::vector<std::string> FilesUnder(const fs::path& root) const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    void WriteLevel(int number, const std::string& text) {
        fs::create_directories(data / "Levels");
        std::ofstream(data / "Levels" / LevelFile::FileName(number), std::ios::binary) << text;
    }

    fs::path data;
    std::unique_ptr<SceneHarness> harness;
    LevelEditor* editor = nullptr;
    ColorSelection* palette = nullptr;
};

// Three colour tubes and two spare ones that the solver can win (each colour starts split).
const std::vector<std::vector<int>> kSolvable = {{0, 1, 2, 0}, {1, 2, 0, 1}, {2, 0, 1, 2}};

TEST_F(LevelEditorTest, StartsWithThreeColourTubesAndTwoEmpty) {
    Open();
    EXPECT_EQ(editor->path, data.string() + "/Levels");
    EXPECT_TRUE(harness->Logged(data.string() + "/Levels"));
    EXPECT_EQ(editor->tubeCountIF->text(), "3");
    EXPECT_EQ(editor->emptyCountIF->text(), "2");
    ASSERT_EQ(editor->tubes.size(), 3u);
    EXPECT_EQ(editor->empties.size(), 2u);
    for (int t = 0; t < 3; ++t)
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(Cell(t, s)->pos, (Vector2Int{t, s}));
            EXPECT_FALSE(Cell(t, s)->active());
        }
    // The placeholders follow the tubes on the board.
    const auto& children = editor->tubeParent->children();
    std::vector<GameObject*> shown;
    for (GameObject* c : children)
        if (c->alive()) shown.push_back(c);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[3], editor->empties[0]);
    EXPECT_EQ(shown[4], editor->empties[1]);
    for (size_t i = 0; i < palette->selectColorBtns.size(); ++i) {
        EXPECT_EQ(palette->selectColorBtns[i]->gameObject()->activeSelf(), i < 3) << i;
        EXPECT_EQ(Label(static_cast<int>(i)), "4");
    }
    EXPECT_EQ(palette->currentColorID(), 0);
    EXPECT_FALSE(SaveEnabled());
    EXPECT_EQ(editor->verdict->state(), EditorVerdict::State::Incomplete);
}

TEST_F(LevelEditorTest, CountFieldsTakeWholeNumbersWithinTheirRange) {
    Open();
    const int maxTubes = static_cast<int>(palette->selectColorBtns.size());
    struct Case {
        const char* typed;
        bool tubeField;
        int expected;  // count in effect afterwards, also what the field shows
    };
    // Each row starts from the previous row's counts.
    const Case cases[] = {
        {"5", true, 5},
        {"", true, 5},              // empty keeps the count
        {"abc", true, 5},           // letters never enter the field
        {"-4", true, 4},            // the sign is dropped
        {"0", true, 1},             // at least one colour tube
        {"99999", true, maxTubes},  // one per palette colour at most
        {"12345678901234", true, maxTubes},
        {"3", false, 3},
        {"-1", false, 1},
        {"", false, 1},
        {"x", false, 1},
        {"0", false, 0},
        {"100000", false, LevelEditor::kMaxEmpty},
    };
    for (const Case& c : cases) {
        InputField* field = c.tubeField ? editor->tubeCountIF : editor->emptyCountIF;
        Type(field, c.typed);
        const int count = c.tubeField ? editor->tubeCount() : editor->empty();
        EXPECT_EQ(count, c.expected) << "typed '" << c.typed << "'";
        EXPECT_EQ(field->text(), std::to_string(c.expected)) << "typed '" << c.typed << "'";
        if (c.tubeField) {
            EXPECT_EQ(static_cast<int>(editor->tubes.size()), c.expected);
            int shown = 0;
            for (SelectColorBtn* b : palette->selectColorBtns) shown += b->gameObject()->activeSelf() ? 1 : 0;
            EXPECT_EQ(shown, c.expected);
        } else {
            EXPECT_EQ(static_cast<int>(editor->empties.size()), c.expected);
        }
    }
}

TEST(LevelEditorNumbers, FieldTextIsANumberOrNothing) {
    using Kind = LevelEditor::FieldNumber::Kind;
    struct Case {
        const char* text;
        Kind kind;
        long long value;
    };
    const Case cases[] = {
        {"", Kind::Empty, 0},
        {"   ", Kind::Empty, 0},
        {"7", Kind::Number, 7},
        {" 12 ", Kind::Number, 12},
        {"-7", Kind::Number, 7},
        {"+3", Kind::Number, 3},
        {"0", Kind::Number, 0},
        {"1e9", Kind::NotANumber, 0},
        {"../x", Kind::NotANumber, 0},
        {"12a", Kind::NotANumber, 0},
        {"-", Kind::NotANumber, 0},
        {"4.5", Kind::NotANumber, 0},
        {"99999999999999999999999", Kind::TooLarge, 0},
    };
    for (const Case& c : cases) {
        const auto n = LevelEditor::ReadNumber(c.text);
        EXPECT_EQ(n.kind, c.kind) << "'" << c.text << "'";
        EXPECT_EQ(n.value, c.value) << "'" << c.text << "'";
    }
}

TEST_F(LevelEditorTest, PaintingEveryUnitEnablesSaveAndClearingGivesTheUnitBack) {
    Open();
    PaintBoard(kSolvable);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Label(c), "done") << c;
    const SelectColorBtn* first = palette->selectColorBtns[0];
    EXPECT_EQ(first->text->color, first->spentColor);  // the "done" is marked apart from any count
    EXPECT_NE(first->spentColor, first->countColor);
    EXPECT_TRUE(SaveEnabled());

    // Tapping a cell with its own colour clears it; the colour gets the unit back, as a count again.
    Pick(1);
    Tap(Cell(0, 1));
    EXPECT_FALSE(Cell(0, 1)->active());
    EXPECT_EQ(Label(1), "1");
    EXPECT_EQ(palette->selectColorBtns[1]->text->color, palette->selectColorBtns[1]->countColor);
    EXPECT_FALSE(SaveEnabled());
    // Painting it again with the same colour completes the level once more.
    Tap(Cell(0, 1));
    EXPECT_TRUE(Cell(0, 1)->active());
    EXPECT_EQ(Label(1), "done");
    EXPECT_TRUE(SaveEnabled());
}

TEST_F(LevelEditorTest, RepaintingFollowsTheCountsOfBothColours) {
    Open();
    Paint(0, 0, 0);
    EXPECT_EQ(Label(0), "3");
    // Another colour with units left repaints the cell: one taken from it, one given back to the old.
    Paint(0, 0, 1);
    EXPECT_EQ(Cell(0, 0)->colorID, 1);
    EXPECT_EQ(Label(0), "4");
    EXPECT_EQ(Label(1), "3");
    // Colour 2 used up: tapping a cell of another colour with it changes nothing.
    for (int s = 0; s < 4; ++s) Paint(1, s, 2);
    EXPECT_EQ(Label(2), "done");
    Tap(Cell(0, 0));
    EXPECT_EQ(Cell(0, 0)->colorID, 1);
    EXPECT_EQ(Label(1), "3");
    // Nor can it paint an empty cell.
    Tap(Cell(2, 0));
    EXPECT_FALSE(Cell(2, 0)->active());
    // Giving back to a colour that is already at four changes nothing.
    palette->UnPaint(0);
    EXPECT_EQ(Label(0), "4");
}

TEST_F(LevelEditorTest, WithoutEmptyTubesSaveIsAllowedAtOnce) {
    Open();
    Type(editor->emptyCountIF, "0");
    EXPECT_TRUE(SaveEnabled());
    Paint(0, 0, 0);
    Tap(Cell(0, 0));  // cleared again
    EXPECT_TRUE(SaveEnabled());
}

TEST_F(LevelEditorTest, OpeningALevelRestoresEveryUnitAndTheCounts) {
    // Four colour tubes, one spare; tube 3 left half empty.
    const std::string text =
        R"({"tube_count":4,"empty":1,"balls":[{"color_id":3,"pos_x":0,"pos_y":0},{"color_id":1,"pos_x":0,"pos_y":3},)"
        R"({"color_id":2,"pos_x":1,"pos_y":1},{"color_id":3,"pos_x":3,"pos_y":2},{"color_id":3,"pos_x":3,"pos_y":3}]})";
    WriteLevel(3, text);
    Open();
    Type(editor->levelIDIF, "4");
    EXPECT_TRUE(harness->Logged("exist"));
    EXPECT_EQ(editor->tubeCountIF->text(), "4");
    EXPECT_EQ(editor->emptyCountIF->text(), "1");
    ASSERT_TRUE(harness->StepUntil([&] { return !editor->opening(); }, 2.0f));
    ASSERT_EQ(editor->tubes.size(), 4u);
    EXPECT_EQ(editor->empties.size(), 1u);
    EXPECT_EQ(editor->getLevelJData(), text);  // every unit back in its cell, in file order
    EXPECT_EQ(Label(0), "4");
    EXPECT_EQ(Label(1), "3");
    EXPECT_EQ(Label(2), "3");
    EXPECT_EQ(Label(3), "1");
    EXPECT_FALSE(SaveEnabled());
    // Clearing an opened unit gives it back to its colour.
    Pick(3);
    Tap(Cell(0, 0));
    EXPECT_EQ(Label(3), "2");
}

TEST_F(LevelEditorTest, AnOpenedCompleteLevelWaitsForTheNextPaintBeforeSaving) {
    LevelData level{3, 2, {}};
    for (int t = 0; t < 3; ++t)
        for (int s = 0; s < 4; ++s) level.ballDatas.push_back({kSolvable[t][s], {t, s}});
    WriteLevel(1, LevelFile::Write(level));
    Open();
    Type(editor->levelIDIF, "2");
    ASSERT_TRUE(harness->StepUntil([&] { return !editor->opening(); }, 2.0f));
    EXPECT_EQ(editor->CurrentLevel(), level);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Label(c), "done");
    EXPECT_FALSE(SaveEnabled());
    WaitForVerdict();
    EXPECT_EQ(editor->verdict->state(), EditorVerdict::State::Solvable);  // judged all the same
    Paint(1, 1, 2);  // clears the cell (its own colour)...
    EXPECT_FALSE(SaveEnabled());
    Paint(1, 1, 2);  // ...and paints it back: the level is complete again
    EXPECT_TRUE(SaveEnabled());
}

TEST_F(LevelEditorTest, OpeningPlacesOneUnitAFrame) {
    WriteLevel(0, LevelFile::Write(LevelData{3, 2, {{0, {0, 3}}, {1, {1, 3}}, {2, {2, 3}}}}));
    Open();
    editor->levelIDIF->SetTextWithoutNotify("1");
    editor->_checkExistLevel();
    int placed = 0;
    for (int frame = 1; frame <= 3; ++frame) {
        harness->Frames(1);
        placed = static_cast<int>(editor->CurrentLevel().ballDatas.size());
        EXPECT_EQ(placed, frame);
    }
    harness->Frames(1);
    EXPECT_FALSE(editor->opening());
}

TEST_F(LevelEditorTest, OpenedFilesThatCannotBePlacedAreReportedAndKept) {
    struct Case {
        const char* name;
        std::string text;
        int tubes, empties;  // counts afterwards (the start counts 3 and 2 when the file gives none)
        size_t placed;
        bool reported;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"tube_count\":4,", 3, 2, 0, true},
        {"not an object", "[1,2]", 3, 2, 0, true},
        {"no counts", R"({"balls":[{"color_id":0,"pos_x":1,"pos_y":2}]})", 3, 2, 1, false},
        {"units outside the tubes",
         R"({"tube_count":3,"empty":1,"balls":[{"color_id":0,"pos_x":7,"pos_y":0},{"color_id":0,"pos_x":0,"pos_y":9},)"
         R"({"color_id":0,"pos_x":-1,"pos_y":0},{"color_id":1,"pos_x":0,"pos_y":0},{"color_id":2,"pos_x":0,"pos_y":0}]})",
         3, 1, 1, true},
        {"huge counts", R"({"tube_count":1000000000,"empty":-3,"balls":[]})", 0, 3, 0, true},
    };
    Open();
    const int maxTubes = static_cast<int>(palette->selectColorBtns.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const int number = static_cast<int>(i) + 10;
        WriteLevel(number, c.text);
        Type(editor->tubeCountIF, "3");
        Type(editor->emptyCountIF, "2");
        harness->ClearLog();
        Type(editor->levelIDIF, std::to_string(number + 1));
        ASSERT_TRUE(harness->StepUntil([&] { return !editor->opening(); }, 2.0f));
        EXPECT_EQ(editor->tubeCount(), c.tubes == 0 ? maxTubes : c.tubes);
        EXPECT_EQ(editor->empty(), c.empties);
        EXPECT_EQ(editor->CurrentLevel().ballDatas.size(), c.placed);
        if (c.reported) {
            EXPECT_NE(editor->statusText->text.find(LevelFile::FileName(number)), std::string::npos)
                << editor->statusText->text;
            EXPECT_TRUE(harness->Logged("editor: ")) << editor->statusText->text;
        }
        // Opening never writes: the file is as it was.
        EXPECT_EQ(testfiles::ReadAll(data / "Levels" / LevelFile::FileName(number)), c.text);
    }
}

TEST_F(LevelEditorTest, SaveWritesTheExactLayoutAndMovesToTheNextNumber) {
    WriteLevel(5, LevelFile::Write(LevelData{4, 0, {{3, {2, 1}}}}));  // level number 6 exists already
    Open();
    Type(editor->levelIDIF, "5");
    PaintBoard(kSolvable);
    ASSERT_TRUE(SaveEnabled());
    Tap(editor->saveBtn);
    // Saving: the controls are blocked and the caption says so, for 0.3 s of game time.
    EXPECT_FALSE(CanvasGroup::StateOf(editor->levelIDIF->gameObject()).interactable);
    EXPECT_EQ(editor->saveText->text, "saving...");
    const std::string expected =
        R"({"tube_count":3,"empty":2,"balls":[)"
        R"({"color_id":0,"pos_x":0,"pos_y":0},{"color_id":1,"pos_x":0,"pos_y":1},{"color_id":2,"pos_x":0,"pos_y":2},{"color_id":0,"pos_x":0,"pos_y":3},)"
        R"({"color_id":1,"pos_x":1,"pos_y":0},{"color_id":2,"pos_x":1,"pos_y":1},{"color_id":0,"pos_x":1,"pos_y":2},{"color_id":1,"pos_x":1,"pos_y":3},)"
        R"({"color_id":2,"pos_x":2,"pos_y":0},{"color_id":0,"pos_x":2,"pos_y":1},{"color_id":1,"pos_x":2,"pos_y":2},{"color_id":2,"pos_x":2,"pos_y":3}]})";
    EXPECT_EQ(testfiles::ReadAll(data / "Levels" / "0004.txt"), expected);
    // Pressing save again while saving does nothing.
    Tap(editor->saveBtn);
    harness->Seconds(0.2f);
    EXPECT_EQ(editor->levelIDIF->text(), "5");
    harness->Seconds(0.15f);
    EXPECT_EQ(editor->levelIDIF->text(), "6");
    EXPECT_EQ(editor->saveText->text, "save + next");
    EXPECT_TRUE(CanvasGroup::StateOf(editor->levelIDIF->gameObject()).interactable);
    // 0005.txt existed, so it is opened.
    ASSERT_TRUE(harness->StepUntil([&] { return !editor->opening(); }, 2.0f));
    EXPECT_EQ(editor->CurrentLevel(), (LevelData{4, 0, {{3, {2, 1}}}}));
    EXPECT_EQ(FilesUnder(data / "Levels"), (std::vector<std::string>{"0004.txt", "0005.txt"}));
}

TEST_F(LevelEditorTest, TypedLevelNumbersNeverNameAFileOutsideTheLevelsFolder) {
    struct Case {
        const char* typed;
        const char* savedAs;  // null: nothing may be written
    };
    const Case cases[] = {
        {"../x", "0000.txt"},  // the field keeps digits only: nothing left means level 1
        {"1e9", "0018.txt"},   // digits only: 19
        {"-5", "0004.txt"},    // the sign is dropped, as when opening
        {"0", nullptr},        // level numbers start at 1
        {"2021", "2020.txt"},
    };
    Open();
    Type(editor->emptyCountIF, "0");  // saving allowed without painting
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        fs::remove_all(data / "Levels");
        Type(editor->levelIDIF, c.typed);
        ASSERT_TRUE(harness->StepUntil([&] { return !editor->opening(); }, 1.0f));
        Tap(editor->saveBtn);
        harness->Seconds(0.5f);
        const std::vector<std::string> files =
            fs::exists(data / "Levels") ? FilesUnder(data / "Levels") : std::vector<std::string>{};
        if (c.savedAs)
            EXPECT_EQ(files, std::vector<std::string>{c.savedAs});
        else
            EXPECT_TRUE(files.empty());
    }
    // Text that is no number at all, had it reached the field, saves nothing anywhere.
    fs::remove_all(data / "Levels");
    for (const char* text : {"../x", "../../etc/passwd", "1e9", "/tmp/x", "99999999999999"}) {
        editor->levelIDIF->contentType = InputField::ContentType::Standard;
        editor->levelIDIF->SetTextWithoutNotify(text);
        editor->_SaveAndNext();
        harness->Seconds(0.5f);
        EXPECT_FALSE(fs::exists(data / "Levels")) << text;
        EXPECT_FALSE(editor->saving()) << text;
    }
    EXPECT_EQ(FilesUnder(data), (std::vector<std::string>{}));
}

TEST_F(LevelEditorTest, AFailedSaveKeepsTheOldFileAndStaysOnTheLevel) {
    const std::string old = LevelFile::Write(LevelData{3, 0, {}});
    WriteLevel(1, old);
    Open();
    Type(editor->levelIDIF, "2");
    ASSERT_TRUE(harness->StepUntil([&] { return !editor->opening(); }, 1.0f));
    // The temporary file cannot be made (its name is taken by a folder): nothing is replaced.
    fs::create_directories(data / "Levels" / "0001.txt.saving");
    Paint(0, 0, 0);
    Tap(editor->saveBtn);
    harness->Seconds(0.5f);
    EXPECT_EQ(testfiles::ReadAll(data / "Levels" / "0001.txt"), old);
    EXPECT_EQ(editor->levelIDIF->text(), "2");
    EXPECT_NE(editor->statusText->text.find("Not saved"), std::string::npos) << editor->statusText->text;
    EXPECT_TRUE(CanvasGroup::StateOf(editor->levelIDIF->gameObject()).interactable);
    EXPECT_EQ(editor->saveText->text, "save + next");
    EXPECT_TRUE(Cell(0, 0)->active());  // the painting is still there
}

TEST_F(LevelEditorTest, VerdictNamesTheFewestPoursOfACompleteBoard) {
    Open();
    PaintBoard({{0, 1, 2, 0}, {1, 2, 0, 1}, {2, 0, 1}});
    WaitForVerdict();
    EXPECT_EQ(editor->verdict->state(), EditorVerdict::State::Incomplete);
    EXPECT_EQ(editor->verdict->text->text, "place every unit to check");
    Paint(2, 3, 2);
    WaitForVerdict();
    LevelSolver solver;
    const LevelSolver::Result expected = solver.Solve(editor->CurrentLevel());
    ASSERT_TRUE(expected.solved());
    EXPECT_EQ(editor->verdict->state(), EditorVerdict::State::Solvable);
    EXPECT_EQ(editor->verdict->pours(), static_cast<int>(expected.moves.size()));
    EXPECT_EQ(editor->verdict->text->text, "solvable in " + std::to_string(expected.moves.size()) + " pours");
}

TEST_F(LevelEditorTest, UnsolvableBoardIsSaidSoAndSavingItAsksOnce) {
    Open();
    Type(editor->levelIDIF, "9");
    Type(editor->emptyCountIF, "0");
    PaintBoard(kSolvable);  // without a spare tube no pour is possible
    WaitForVerdict();
    EXPECT_EQ(editor->verdict->state(), EditorVerdict::State::Unsolvable);
    EXPECT_EQ(editor->verdict->text->text, "unsolvable");
    ASSERT_TRUE(SaveEnabled());
    Tap(editor->saveBtn);
    EXPECT_TRUE(editor->confirmPanel->activeSelf());
    EXPECT_FALSE(fs::exists(data / "Levels" / "0008.txt"));
    // Keep editing: nothing is written.
    Tap(editor->confirmPanel->FindChild("Card")->FindChild("KeepEditing")->GetComponent<Button>());
    EXPECT_FALSE(editor->confirmPanel->activeSelf());
    EXPECT_FALSE(fs::exists(data / "Levels" / "0008.txt"));
    // Asked again, and this time saved.
    Tap(editor->saveBtn);
    ASSERT_TRUE(editor->confirmPanel->activeSelf());
    Tap(editor->confirmPanel->FindChild("Card")->FindChild("SaveAnyway")->GetComponent<Button>());
    EXPECT_FALSE(editor->confirmPanel->activeSelf());
    EXPECT_EQ(testfiles::ReadAll(data / "Levels" / "0008.txt"), editor->getLevelJData());
}

TEST_F(LevelEditorTest, AnAnswerAboutAnOlderBoardIsDropped) {
    Open();
    Type(editor->emptyCountIF, "0");
    PaintBoard(kSolvable);  // unsolvable without a spare tube
    WaitForVerdict();
    ASSERT_EQ(editor->verdict->state(), EditorVerdict::State::Unsolvable);
    const uint64_t before = editor->verdict->boardVersion();
    // Two spare tubes make it solvable; an answer still on its way about the old board changes nothing.
    Type(editor->emptyCountIF, "2");
    ASSERT_GT(editor->verdict->boardVersion(), before);
    LevelSolver::Result old;
    old.outcome = LevelSolver::Outcome::Unsolvable;
    EditorVerdictProbe::Answer(editor->verdict, before, old);
    EXPECT_NE(editor->verdict->state(), EditorVerdict::State::Unsolvable);
    WaitForVerdict();
    EXPECT_EQ(editor->verdict->state(), EditorVerdict::State::Solvable);
    EditorVerdictProbe::Answer(editor->verdict, before, old);
    EXPECT_EQ(editor->verdict->state(), EditorVerdict::State::Solvable);
    EXPECT_EQ(editor->verdict->text->text.rfind("solvable in ", 0), 0u) << editor->verdict->text->text;
}

TEST_F(LevelEditorTest, AStrayClickIntoAFieldKeepsThePainting) {
    Open();
    Paint(0, 0, 1);
    Paint(2, 3, 2);
    const LevelData painted = editor->CurrentLevel();
    Component* title = editor->statusText;  // somewhere that is no control
    for (InputField* f : {editor->levelIDIF, editor->tubeCountIF, editor->emptyCountIF}) {
        Tap(f);
        ASSERT_TRUE(f->isFocused());
        Tap(title);
        EXPECT_FALSE(f->isFocused());
        EXPECT_EQ(editor->CurrentLevel(), painted) << f->gameObject()->name;
    }
    // Tab through unchanged fields keeps it too; Return on a count applies it, as typed.
    Tap(editor->levelIDIF);
    for (int i = 0; i < 3; ++i) harness->PressKey(static_cast<int>(Key::Tab));
    EXPECT_EQ(editor->CurrentLevel(), painted);
    Input::QueueKeyDown(Key::Escape);
    harness->Frames(1);
    Type(editor->tubeCountIF, "3");
    EXPECT_TRUE(editor->CurrentLevel().ballDatas.empty());
    EXPECT_EQ(Label(1), "4");
}

TEST_F(LevelEditorTest, KeyboardMovesBetweenFieldsPicksColoursAndSaves) {
    Open();
    Tap(editor->levelIDIF);
    ASSERT_TRUE(editor->levelIDIF->isFocused());
    for (const char* typed : {"3", "4", "0"}) {  // level 3, four colour tubes, no spare tube
        for (int i = 0; i < 6; ++i) Input::QueueKeyDown(Key::Backspace);  // whatever the field held
        Input::QueueText(typed);
        harness->Frames(1);
        harness->PressKey(static_cast<int>(Key::Tab));
    }
    EXPECT_EQ(editor->levelIDIF->text(), "3");
    EXPECT_EQ(editor->tubeCount(), 4);
    EXPECT_EQ(editor->empty(), 0);
    EXPECT_TRUE(editor->levelIDIF->isFocused());  // Tab wraps round to the first field
    Input::QueueKeyDown(Key::Escape);
    harness->Frames(1);
    harness->PressKey(static_cast<int>(Key::Right));
    harness->PressKey(static_cast<int>(Key::Right));
    EXPECT_EQ(palette->currentColorID(), 2);
    harness->PressKey(static_cast<int>(Key::Left));
    EXPECT_EQ(palette->currentColorID(), 1);
    Tap(Cell(0, 0));
    EXPECT_EQ(Cell(0, 0)->colorID, 1);
    // A full board without a spare tube cannot be won: S asks, Escape goes back, Return saves anyway.
    PaintBoard({{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}});
    WaitForVerdict();
    ASSERT_EQ(editor->verdict->state(), EditorVerdict::State::Unsolvable);
    harness->PressKey(static_cast<int>(Key::S));
    ASSERT_TRUE(editor->confirmPanel->activeSelf());
    harness->PressKey(static_cast<int>(Key::Escape));
    EXPECT_FALSE(editor->confirmPanel->activeSelf());
    harness->PressKey(static_cast<int>(Key::S));
    ASSERT_TRUE(editor->confirmPanel->activeSelf());
    harness->PressKey(static_cast<int>(Key::Return));
    EXPECT_EQ(testfiles::ReadAll(data / "Levels" / "0002.txt"), editor->getLevelJData());
}

TEST_F(LevelEditorTest, StartCanOpenALevelByNumber) {
    WriteLevel(6, LevelFile::Write(LevelData{3, 1, {{2, {1, 3}}}}));
    EditorScene::openAtStart = "7";
    Open();
    ASSERT_TRUE(harness->StepUntil([&] { return !editor->opening(); }, 1.0f));
    EXPECT_EQ(editor->levelIDIF->text(), "7");
    EXPECT_EQ(editor->CurrentLevel(), (LevelData{3, 1, {{2, {1, 3}}}}));
}

}  // namespace

namespace {

GameObject* FindNamed(const std::string& name) {
    std::function<GameObject*(GameObject*)> in = [&](GameObject* o) -> GameObject* {
        if (o->name == name) return o;
        for (GameObject* c : o->children())
            if (GameObject* f = in(c)) return f;
        return nullptr;
    };
    for (GameObject* root : World::Get().roots())
        if (GameObject* f = in(root)) return f;
    return nullptr;
}

TEST_F(LevelEditorTest, OpensAtTheFirstNumberAfterTheShippedLevels) {
    Open();
    EXPECT_EQ(editor->levelIDIF->text(), std::to_string(DataManager::kLibrarySize + 1));
}

// Play takes the level on screen to the game's board; the back key, or the win, brings the editor back
// with the same level on it, and nothing of the play is stored.
TEST_F(LevelEditorTest, PlayPlaysTheLevelOnScreenAndComesBackToIt) {
    Open();
    Type(editor->levelIDIF, "2500");
    Type(editor->tubeCountIF, "2");
    Type(editor->emptyCountIF, "1");
    GameObject* playButton = FindNamed("Play");
    ASSERT_NE(playButton, nullptr);
    Tap(playButton->GetComponent<Button>());
    harness->Frames(2);
    EXPECT_EQ(LevelEditor::instance(), editor) << "a half-painted level is not played";
    EXPECT_NE(editor->status().find("Place every unit"), std::string::npos);

    PaintBoard({{1, 0, 0, 0}, {0, 1, 1, 1}});
    const LevelData painted = editor->CurrentLevel();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "back key" : "win");
        Tap(FindNamed("Play")->GetComponent<Button>());
        harness->Frames(3);
        GamePlay* play = GamePlay::instance();
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(LevelEditor::instance(), nullptr);
        ASSERT_EQ(play->tubes.size(), 3u);
        EXPECT_EQ(play->tubes[0]->Slots(), (LevelSolver::Tube{1, 0, 0, 0}));
        if (round == 0) {
            harness->PressKey(static_cast<int>(Key::Escape));
        } else {
            // Red off the first tube into the spare one, then the blues onto the blue.
            for (auto [from, to] : {std::pair{0, 2}, {1, 0}, {1, 2}}) {
                ASSERT_TRUE(harness->StepUntil(
                    [&] {
                        for (Tube* t : play->tubes)
                            if (t->busy()) return false;
                        return !play->giver;
                    },
                    5));
                harness->Seconds(0.6f);
                harness->TapWorld(play->tubes[from]->idlePos + Vec2{0, -2});
                harness->TapWorld(play->tubes[to]->idlePos + Vec2{0, -2});
            }
            ASSERT_TRUE(harness->StepUntil([&] { return play->won; }, 6));
            harness->Seconds(1.0f);
            EXPECT_NE(GamePlay::instance(), nullptr) << "the win is seen before the way back";
        }
        ASSERT_TRUE(harness->StepUntil([&] { return LevelEditor::instance() != nullptr; }, 5));
        editor = LevelEditor::instance();
        palette = ColorSelection::instance();
        ASSERT_TRUE(harness->StepUntil([&] { return editor->created && !editor->opening(); }, 3));
        EXPECT_EQ(editor->levelIDIF->text(), "2500");
        EXPECT_EQ(editor->CurrentLevel(), painted);
    }
    for (const char* key : {"currentLevel", "waterDrop", "freeHintLevel"})
        EXPECT_FALSE(Prefs::HasKey(key)) << key;
}

}  // namespace
