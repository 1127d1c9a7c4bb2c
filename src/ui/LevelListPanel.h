// The level list: the library in chapters of a page each, every level with its best stars, the
// current level marked and the levels beyond it locked; a won level is played again from here, the
// current one simply played. Shows the player's statistics. Tiles are made once and only refilled, so
// opening and turning pages costs a handful of texts and at most a chapter's stored reads.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class Button;
class GameObject;
class Image;
class Slider;
class Text;
class Texture;

class LevelListPanel : public Component {
public:
    struct Tile {
        Button* button = nullptr;
        Image* face = nullptr;
        Text* number = nullptr;
        std::array<Image*, 3> stars{};
        GameObject* lock = nullptr;
    };
    enum class TileState { Won, Current, Locked, Missing };

    // ---- design time ----
    std::vector<Tile> tiles;  // one chapter, in reading order
    Text* chapterText = nullptr;
    Button* previousBtn = nullptr;
    Button* nextBtn = nullptr;
    Slider* chapterSlider = nullptr;  // drags through every chapter (optional)
    // The four figures of the statistics: levels won, stars, days in the streak, share at the fewest.
    std::array<Text*, 4> statTexts{};
    std::shared_ptr<Texture> starEarned, starEmpty;
    Color wonFace{1, 1, 1, 1}, currentFace{1, 1, 1, 1}, lockedFace{1, 1, 1, 1};
    Color wonInk{0, 0, 0, 1}, currentInk{1, 1, 1, 1};
    // Runs once a level is chosen (the scene closes the panel with it).
    std::function<void()> levelChosen;

    int levelsPerChapter() const { return static_cast<int>(tiles.size()); }
    // Opens at the chapter of the current level.
    void Show();
    void ShowChapter(int chapter);
    int chapter() const { return _chapter; }
    int chapterCount() const;
    // Level `level` as its tile shows it now (for tests and tools).
    TileState StateOf(int level) const;

    void _Previous();
    void _Next();
    // A tile pressed: plays its level when it is won or current.
    void _Pick(int tileIndex);
    void _SliderMoved(float value);

private:
    void refreshTiles();
    void refreshStatistics();
    int levelCount() const;
    int currentLevel() const;
    int _chapter = 0;
    bool _settingSlider = false;
};
