// The level list's pages, tile states and statistics, read from the progress store.
#include "ui/LevelListPanel.h"

#include <algorithm>
#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "levels/DailyPuzzle.h"
#include "levels/DataManager.h"
#include "levels/LevelProgress.h"

// Turns the progress store's level count and current level into one page of tiles. Show, the two
// arrows and the slider all go through ShowChapter, which settles the page, sets the controls and
// refills the tiles. StateOf decides both how a tile looks and whether its press is accepted, so
// the two cannot follow different rules. Levels are 0-based throughout and gain one only when
// printed. The statistics are read on Show, not on page turns.
int LevelListPanel::levelCount() const {
    const DataManager* data = DataManager::instance();
    return data ? static_cast<int>(data->levelDatas().size()) : 0;
}

int LevelListPanel::currentLevel() const {
    const DataManager* data = DataManager::instance();
    return data ? data->progressLevel() : 0;
}

int LevelListPanel::chapterCount() const {
    const int per = std::max(1, levelsPerChapter());
    // Rounds up so a part-filled last page counts: 41 levels at 20 a page give (41 + 19) / 20 = 3.
    // An empty library still has one page, which keeps the clamp in ShowChapter valid.
    return std::max(1, (levelCount() + per - 1) / per);
}

LevelListPanel::TileState LevelListPanel::StateOf(int level) const {
    const DataManager* data = DataManager::instance();
    // The range is tested before isBroken, so the store is not asked about a level outside the
    // library.
    if (!data || level < 0 || level >= levelCount() || data->isBroken(level)) return TileState::Missing;
    const int current = currentLevel();
    if (level < current) return TileState::Won;
    return level == current ? TileState::Current : TileState::Locked;
}

void LevelListPanel::Show() {
    gameObject()->SetActive(true);
    const int per = std::max(1, levelsPerChapter());
    // With 40 levels and progress at 40, this gives 39, the last real level, so the list opens on
    // its page.
    const int current = std::min(currentLevel(), std::max(0, levelCount() - 1));
    ShowChapter(current / per);
    refreshStatistics();
}

void LevelListPanel::ShowChapter(int chapter) {
    // Clamping here lets _Previous and _Next step without checking the ends themselves.
    _chapter = std::clamp(chapter, 0, chapterCount() - 1);
    const int per = std::max(1, levelsPerChapter());
    const int first = _chapter * per;
    // One past the page's last 0-based level, which is also that level's printed number: levels 20
    // to 39 read "LEVELS 21 - 40".
    const int last = std::min(levelCount(), first + per);
    if (chapterText)
        chapterText->text = levelCount() == 0 ? "NO LEVELS"
                                              : "LEVELS " + std::to_string(first + 1) + " - " +
                                                    std::to_string(std::max(first + 1, last));
    if (previousBtn) previousBtn->interactable = _chapter > 0;
    if (nextBtn) nextBtn->interactable = _chapter + 1 < chapterCount();
    if (chapterSlider) {
        // While this is set, _SliderMoved ignores any move reported as the range changes, so it
        // cannot call back into ShowChapter halfway.
        _settingSlider = true;
        chapterSlider->wholeNumbers = true;
        chapterSlider->minValue = 0;
        chapterSlider->maxValue = static_cast<float>(chapterCount() - 1);
        chapterSlider->SetValueWithoutNotify(static_cast<float>(_chapter));
        _settingSlider = false;
    }
    refreshTiles();
}

void LevelListPanel::refreshTiles() {
    const int per = std::max(1, levelsPerChapter());
    for (int i = 0; i < per; ++i) {
        const Tile& tile = tiles[i];
        const int level = _chapter * per + i;
        const TileState state = StateOf(level);
        if (tile.button) {
            // Tiles past the library's end disappear, while a broken level inside it keeps its
            // place and number but cannot be pressed.
            tile.button->gameObject()->SetActive(level < levelCount());
            tile.button->interactable = state == TileState::Won || state == TileState::Current;
        }
        if (tile.face)
            tile.face->color = state == TileState::Current ? currentFace
                               : state == TileState::Won   ? wonFace
                                                           : lockedFace;
        if (tile.number) {
            tile.number->text = std::to_string(level + 1);
            tile.number->color = state == TileState::Current ? currentInk : wonInk;
            tile.number->gameObject()->SetActive(state != TileState::Locked);
        }
        if (tile.lock) tile.lock->SetActive(state == TileState::Locked);
        // Stars only where a level was won; the current level shows its empty places as a goal.
        const int stars = state == TileState::Won ? LevelProgress::Stars(level) : 0;
        for (int s = 0; s < 3; ++s) {
            Image* star = tile.stars[s];
            if (!star) continue;
            star->gameObject()->SetActive(state == TileState::Won || state == TileState::Current);
            star->SetTexture(s < stars ? starEarned : starEmpty);
        }
    }
}

void LevelListPanel::refreshStatistics() {
    const LevelProgress::Statistics s =
        LevelProgress::Gather(levelCount(), currentLevel(), DailyPuzzle::StreakOn(DailyPuzzle::Today()));
    // The order must match statTexts; the last figure is the one given a percent sign.
    const int values[4] = {s.levelsWon, s.stars, s.streakDays, s.fewestShare()};
    for (int i = 0; i < 4; ++i)
        if (statTexts[i]) statTexts[i]->text = std::to_string(values[i]) + (i == 3 ? "%" : "");
}

void LevelListPanel::_Previous() {
    ShowChapter(_chapter - 1);
}

void LevelListPanel::_Next() {
    ShowChapter(_chapter + 1);
}

void LevelListPanel::_SliderMoved(float value) {
    if (_settingSlider) return;
    // Rounds to the nearest page, 1.6 to 2; the test below spares a refill while a drag stays on
    // the same page.
    const int chapter = static_cast<int>(value + 0.5f);
    if (chapter != _chapter) ShowChapter(chapter);
}

void LevelListPanel::_Pick(int tileIndex) {
    const int per = std::max(1, levelsPerChapter());
    if (tileIndex < 0 || tileIndex >= per) return;
    const int level = _chapter * per + tileIndex;
    // Read afresh rather than trusting the button's state, so a call from code obeys the same
    // rule.
    const TileState state = StateOf(level);
    if (state != TileState::Won && state != TileState::Current) return;
    DataManager* data = DataManager::instance();
    // If the store refuses the level, levelChosen does not run.
    if (!data || !data->ReplayLevel(level)) return;
    if (levelChosen) levelChosen();
}
