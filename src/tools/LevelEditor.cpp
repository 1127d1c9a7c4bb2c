// Level editor: counts, tubes, opening and saving. File names are only ever built from a whole number
// through the level-name formatting, so nothing typed reaches the file system as text.
#include "tools/LevelEditor.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/Extension.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Text.h"
#include "puzzle/LevelFile.h"
#include "shop/ThemeManager.h"
#include "tools/BallPosEditor.h"
#include "tools/ColorSelection.h"
#include "tools/EditorVerdict.h"
#include "tools/TubeEditor.h"

namespace fs = std::filesystem;

namespace {
// Turns the typed level number and counts into a board of tubes to paint, fills that board from a
// level file or a level returned from play, and writes it out again. Applying a count reads its
// field through readCount and rebuilds the tubes or placeholders from scratch. Opening takes two
// halves: the caller clears `created`, starts loadExist and then rebuilds the tubes, which sets
// `created` again and lets the routine place its units over the next frames. Saves are ignored
// while `opening_` or `saving_` is set, and a finished save goes on to open the next number.
constexpr const char* kSaveCaption = "save + next";
constexpr const char* kSavingCaption = "saving...";

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}
}  // namespace

// A leading sign is skipped, not applied, so "-12" reads as 12. Blank text is Empty while a lone
// sign is NotANumber; callers keep a default for the first and complain about the second.
LevelEditor::FieldNumber LevelEditor::ReadNumber(const std::string& raw) {
    FieldNumber out;
    const std::string text = Trimmed(raw);
    if (text.empty()) return out;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) {
        out.kind = FieldNumber::Kind::NotANumber;
        return out;
    }
    long long value = 0;
    bool large = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            out.kind = FieldNumber::Kind::NotANumber;
            return out;
        }
        // Adding digits stops once the value passes a billion, so a long entry cannot overflow.
        // The scan still goes on, which makes "5000000000x" NotANumber rather than TooLarge.
        if (!large) {
            value = value * 10 + (c - '0');
            large = value > 1'000'000'000LL;
        }
    }
    out.kind = large ? FieldNumber::Kind::TooLarge : FieldNumber::Kind::Number;
    out.value = large ? 0 : value;
    return out;
}

void LevelEditor::Start() {
    path = Platform::DataPath() + "/Levels";
    Log::Info(path);
    // Without a theme, or with an empty palette, the limit stays at 0 or below and _setTubeCount
    // raises it to 1.
    if (maxTubeCount <= 0)
        if (const ThemeManager* theme = ThemeManager::instance())
            maxTubeCount = static_cast<int>(theme->colors.size());
    if (saveText) saveText->text = kSaveCaption;
    if (tubeCountIF) tubeCountIF->SetTextWithoutNotify("3");
    if (emptyCountIF) emptyCountIF->SetTextWithoutNotify("2");
    // Both calls read their count from the fields, so the default texts and the tube limit have to
    // be in place first.
    _setTubeCount();
    _setEmptyCount();
    if (levelIDIF) openedText_ = levelIDIF->text();
    report("Levels are saved in " + path, false);
    // Opened last, so that its counts replace the defaults and its outcome replaces the folder
    // line in the status.
    if (!openAtStart.empty() && levelIDIF) {
        levelIDIF->SetTextWithoutNotify(openAtStart);
        _checkExistLevel();
    }
}

void LevelEditor::Update() {
    if (confirmPanel && confirmPanel->activeSelf()) {
        if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::KeypadEnter))
            _ConfirmSave();
        else if (Input::GetKeyDown(Key::Escape))
            _CancelSave();
        // The open question takes the keyboard: returning here keeps Tab and S from acting on the
        // editor behind it.
        return;
    }
    InputField* fields[] = {levelIDIF, tubeCountIF, emptyCountIF};
    InputField* focused = nullptr;
    for (InputField* f : fields)
        if (f && f->isFocused()) focused = f;
    if (Input::GetKeyDown(Key::Tab)) {
        // With no field focused Tab goes to the level number; from the last field it wraps, (2 +
        // 1) % 3 = 0.
        int next = 0;
        for (int i = 0; i < 3; ++i)
            if (fields[i] == focused) next = (i + 1) % 3;
        if (focused) focused->DeactivateInputField();
        if (fields[next]) fields[next]->ActivateInputField();
    } else if (!focused && Input::GetKeyDown(Key::S) && saveBtn) {
        // Reached only when no field has the focus, so an S typed into a field does not save.
        saveBtn->Press();
    }
}

// Returns the count to use and writes it back into the field. Empty or unreadable text keeps
// `current`; with a range of 1 to 7, "9" gives 7 and "0" gives 1, both reported.
int LevelEditor::readCount(InputField* field, int current, int lowest, int highest, const char* what) {
    if (!field) return current;
    const FieldNumber n = ReadNumber(field->text());
    int count = current;
    switch (n.kind) {
        case FieldNumber::Kind::Empty:
            break;
        case FieldNumber::Kind::NotANumber:
            report(std::string(what) + ": type a whole number; keeping " + std::to_string(current), true);
            break;
        case FieldNumber::Kind::TooLarge:
        case FieldNumber::Kind::Number: {
            // TooLarge arrives with value 0, so the upper limit takes its place. Clamping in long
            // long comes before the narrowing to int.
            const long long wanted = n.kind == FieldNumber::Kind::TooLarge ? highest : n.value;
            count = static_cast<int>(std::clamp<long long>(wanted, lowest, highest));
            if (n.kind == FieldNumber::Kind::TooLarge || count != n.value)
                report(std::string(what) + " go from " + std::to_string(lowest) + " to " +
                           std::to_string(highest) + "; using " + std::to_string(count),
                       true);
            break;
        }
    }
    // The field always shows the count in effect.
    field->SetTextWithoutNotify(std::to_string(count));
    return count;
}

// Rebuilds even when the count comes out the same, so a call always clears the painting; _endEdit
// filters out the calls that change nothing.
void LevelEditor::_setTubeCount() {
    tubeCount_ = readCount(tubeCountIF, tubeCount_, 1, std::max(1, maxTubeCount), "Colour tubes");
    if (ColorSelection* palette = ColorSelection::instance()) palette->TubeCountChange();
    createTubes();
}

void LevelEditor::_setEmptyCount() {
    empty_ = readCount(emptyCountIF, empty_, 0, kMaxEmpty, "Empty tubes");
    if (ColorSelection* palette = ColorSelection::instance()) palette->CheckFinishPaint();
    createEmpties();
}

// Replaces the colour tubes with blank ones. Raising builds_ tells a level still being placed that
// the tubes it was filling are gone.
void LevelEditor::createTubes() {
    ++builds_;
    for (TubeEditor* t : tubes) GameObject::Destroy(t->gameObject());
    tubes.clear();
    for (int i = 0; i < tubeCount_; ++i) {
        TubeEditor* tube = originTube.Instantiate(tubeParent);
        if (!tube) break;
        tube->SetData(i);
        tube->gameObject()->SetActive(true);
        tubes.push_back(tube);
    }
    // New tubes are created after the existing placeholders, so under a shared parent these must
    // move behind them again.
    for (GameObject* e : empties) e->SetAsLastSibling();
    if (saveBtn) saveBtn->interactable = false;
    // Releases a loadExist that is waiting for its tubes.
    created = true;
}

// builds_ is left alone: painted units sit in the colour tubes, so new placeholders neither clear
// the painting nor stop a level being opened.
void LevelEditor::createEmpties() {
    for (GameObject* e : empties) GameObject::Destroy(e);
    empties.clear();
    for (int i = 0; i < empty_; ++i) {
        GameObject* e = originEmpty.Instantiate(emptyParent);
        if (!e) break;
        e->SetActive(true);
        empties.push_back(e);
    }
}

// Zero is refused like a number above the limit, and `number` is untouched on failure.
bool LevelEditor::levelNumber(long long& number) {
    const FieldNumber n = ReadNumber(levelIDIF ? levelIDIF->text() : std::string());
    switch (n.kind) {
        case FieldNumber::Kind::Empty:
            number = 1;
            return true;
        case FieldNumber::Kind::Number:
            if (n.value >= 1 && n.value <= kMaxLevelNumber) {
                number = n.value;
                return true;
            }
            break;
        case FieldNumber::Kind::TooLarge:
        case FieldNumber::Kind::NotANumber:
            break;
    }
    report("Level numbers go from 1 to " + std::to_string(kMaxLevelNumber), true);
    return false;
}

void LevelEditor::_endEdit(InputField* field) {
    if (!field) return;
    const bool enter = Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::KeypadEnter);
    if (field == tubeCountIF) {
        // readCount leaves the count in effect in the field, so a difference means an edit. Text
        // is compared, not value: "03" against 3 rebuilds the tubes.
        if (enter || field->text() != std::to_string(tubeCount_)) _setTubeCount();
    } else if (field == emptyCountIF) {
        if (enter || field->text() != std::to_string(empty_)) _setEmptyCount();
    } else if (field == levelIDIF) {
        if (enter || field->text() != openedText_) _checkExistLevel();
    }
}

// Opens the file of the typed number, or starts a blank board for it. A refused number returns
// before any rebuild and keeps the painting; a new or unreadable file still reaches the rebuild at
// the end, with the counts already in the fields.
void LevelEditor::_checkExistLevel() {
    // Remembered before the number is checked, so leaving the field again does not repeat the same
    // complaint; Return still tries again.
    if (levelIDIF) openedText_ = levelIDIF->text();
    long long number = 0;
    if (!levelNumber(number)) return;
    // Files count from 0: typing 12 opens the file of index 11.
    const int n = static_cast<int>(number - 1);
    Log::Info("editor: level number " + std::to_string(n));
    const std::string name = LevelFile::FileName(n);
    const std::string file = path + "/" + name;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        Log::Info("exist");
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        const LevelParseResult parsed =
            in ? LevelFile::Parse(text.str(), Extension::ConvertToStt(n, 4)) : LevelParseResult{};
        if (!parsed) {
            // Shown and kept: only an explicit save replaces it.
            const std::string why = in ? parsed.error : "cannot read " + name;
            Log::Warning("editor: " + why);
            report(name + " cannot be opened (" + why + "); it stays as it is unless you save over it", true);
        } else {
            // Makes loadExist wait for the rebuild at the end of this method instead of filling
            // the old tubes.
            created = false;
            // A member the file lacks leaves its field empty, which keeps the count as it is.
            const nlohmann::json members = nlohmann::json::parse(text.str(), nullptr, false);
            if (tubeCountIF)
                tubeCountIF->SetTextWithoutNotify(
                    members.contains("tube_count") ? std::to_string(parsed.level->tubeCount) : "");
            if (emptyCountIF)
                emptyCountIF->SetTextWithoutNotify(
                    members.contains("empty") ? std::to_string(parsed.level->empty) : "");
            // An earlier opening that has not yet noted its build would otherwise fill the new
            // tubes as well.
            if (loading_) StopCoroutine(loading_);
            opening_ = true;
            loading_ = StartCoroutine(loadExist(parsed.level->ballDatas, name));
            report("Opening " + name + "...", false);
        }
    } else {
        report(name + " is new", false);
    }
    // Counts from a file are clamped too: with a limit of 10, a file of 12 tubes opens with 10,
    // and loadExist skips the units of tubes 10 and 11.
    _setTubeCount();
    _setEmptyCount();
}

void LevelEditor::_Play() {
    if (saving_) return;
    if (!readyToCheck()) {
        report("Place every unit of every colour to play the level", true);
        return;
    }
    if (playRequested) playRequested(CurrentLevel(), levelIDIF ? levelIDIF->text() : "");
}

void LevelEditor::Resume(const std::string& levelNumber, const LevelData& level) {
    if (levelIDIF) levelIDIF->SetTextWithoutNotify(levelNumber);
    // Marks the number as already opened; otherwise leaving the field would load the file over the
    // returned painting.
    if (levelIDIF) openedText_ = levelIDIF->text();
    created = false;
    if (tubeCountIF) tubeCountIF->SetTextWithoutNotify(std::to_string(level.tubeCount));
    if (emptyCountIF) emptyCountIF->SetTextWithoutNotify(std::to_string(level.empty));
    if (loading_) StopCoroutine(loading_);
    opening_ = true;
    loading_ = StartCoroutine(loadExist(level.ballDatas, "the played level"));
    report("Back from playing the level", false);
    _setTubeCount();
    _setEmptyCount();
}

// Takes the units and name by value because the routine outlives the call that starts it.
Routine LevelEditor::loadExist(std::vector<BallData> balls, std::string name) {
    // The tubes are rebuilt right after this starts; the first unit goes in at the next frame.
    do {
        co_await NextFrame();
    } while (!created);
    // The rebuild that set `created` is already counted here, so a later difference means another
    // rebuild.
    const uint64_t build = builds_;
    int placed = 0, skipped = 0;
    for (size_t i = 0; i < balls.size(); ++i) {
        if (i > 0) co_await NextFrame();
        const BallData& ball = balls[i];
        // The designer changed a count meanwhile: the tubes this level was meant for are gone.
        if (builds_ != build) {
            opening_ = false;
            co_return;
        }
        const int c = ball.colorID, x = ball.startPosition.x, y = ball.startPosition.y;
        // The order matters: x and y are checked before they index anything. The last test refuses
        // a filled slot, so a repeated position counts as skipped.
        const bool fits = x >= 0 && x < static_cast<int>(tubes.size()) && y >= 0 &&
                          y < static_cast<int>(tubes[x]->ballPosEditors.size()) &&
                          !tubes[x]->ballPosEditors[y]->active();
        if (!fits) {
            ++skipped;
            continue;
        }
        if (ColorSelection* palette = ColorSelection::instance()) palette->UsedColor(c);
        tubes[x]->SetExistColor(c, {x, y});
        ++placed;
    }
    opening_ = false;
    loading_ = 0;
    if (skipped > 0) {
        Log::Warning("editor: " + name + ": " + std::to_string(skipped) +
                     " units name a tube or slot that is not there, or one already filled");
        report("Opened " + name + " with " + std::to_string(placed) + " units; " + std::to_string(skipped) +
                   " could not be placed (no such tube or slot, or one already filled)",
               true);
    } else {
        report("Opened " + name + " with " + std::to_string(placed) + " units", false);
    }
}

// An unsolvable board is asked about first: this returns with the panel open, and _ConfirmSave
// calls it again with the board's version recorded, which lets it pass. Without a panel it saves
// unasked.
void LevelEditor::_SaveAndNext() {
    if (saving_ || opening_) return;
    long long number = 0;
    if (!levelNumber(number)) return;
    if (verdict && verdict->state() == EditorVerdict::State::Unsolvable &&
        confirmedGeneration_ != verdict->boardVersion() && confirmPanel) {
        confirmPanel->SetActive(true);
        return;
    }
    // Stays set until endSaving, so a second save or Play during the pause does nothing.
    saving_ = true;
    if (canvasGroup) canvasGroup->interactable = false;
    if (saveText) saveText->text = kSavingCaption;
    const int n = static_cast<int>(number - 1);
    const std::string name = LevelFile::FileName(n);
    std::error_code ec;
    fs::create_directories(path, ec);
    std::string error;
    if (ec) {
        error = "cannot make the folder " + path + " (" + ec.message() + ")";
    } else {
        LevelFile::SaveText(path + "/" + name, getLevelJData(), &error);
    }
    // Success is judged by the error text alone, for the folder and the file alike. A failure
    // keeps the number and the painting, so the save can be repeated.
    if (!error.empty()) {
        Log::Warning("editor: " + error);
        report("Not saved: " + error, true);
        endSaving();
        return;
    }
    Log::Info("editor: saved " + path + "/" + name);
    report("Saved " + name, false);
    Invoke([this, number] { next(number); }, kSaveSeconds);
}

void LevelEditor::_ConfirmSave() {
    if (confirmPanel) confirmPanel->SetActive(false);
    // The consent covers this board version only; an unsolvable board with another version is
    // asked about again.
    if (verdict) confirmedGeneration_ = verdict->boardVersion();
    _SaveAndNext();
}

void LevelEditor::_CancelSave() {
    if (confirmPanel) confirmPanel->SetActive(false);
}

void LevelEditor::endSaving() {
    saving_ = false;
    if (saveText) saveText->text = kSaveCaption;
    if (canvasGroup) canvasGroup->interactable = true;
}

void LevelEditor::next(long long levelNumber) {
    endSaving();
    // _checkExistLevel overwrites status_, so the save line is kept here to head the joined
    // message.
    const std::string saved = status_;
    if (levelIDIF) levelIDIF->SetTextWithoutNotify(std::to_string(levelNumber + 1));
    _checkExistLevel();
    report(saved + ". Level " + std::to_string(levelNumber + 1) + ": " + status_, false);
}

// Counts what is on screen rather than tubeCount_ and empty_, which can be higher when an
// instantiation failed.
LevelData LevelEditor::CurrentLevel() const {
    LevelData level;
    level.tubeCount = static_cast<int>(tubes.size());
    level.empty = static_cast<int>(empties.size());
    for (const TubeEditor* tube : tubes)
        for (const BallPosEditor* cell : tube->ballPosEditors)
            if (cell->active()) level.ballDatas.push_back(cell->GetJData());
    return level;
}

std::string LevelEditor::getLevelJData() const {
    return LevelFile::Write(CurrentLevel());
}

bool LevelEditor::readyToCheck() const {
    const ColorSelection* palette = ColorSelection::instance();
    return created && !opening_ && !tubes.empty() && palette && palette->AllPlaced();
}

// status_ is kept even without a text on screen, since next builds its message from it; only
// problems are logged here.
void LevelEditor::report(const std::string& line, bool problem) {
    status_ = line;
    if (problem) Log::Info("editor: " + line);
    if (!statusText) return;
    statusText->text = line;
    statusText->color = problem ? problemColor : statusColor;
}
