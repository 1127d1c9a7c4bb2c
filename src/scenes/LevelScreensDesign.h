// Design values of the level list and the daily puzzle's card. Reference pixels of the 1080-wide
// canvas, measured from the card's top (y up, so further down is more negative).
#pragma once
#include "engine/Math.h"

namespace Design {

// ---- the level list --------------------------------------------------------------------------------
constexpr float kListCardWidth = 1000;
constexpr float kListCardHeight = 1590;
constexpr Vec2 kListDailySize{860, 120};
constexpr float kListDailyY = -222;
constexpr float kWideIconSize = 84;
constexpr float kWideFontSize = 54;
constexpr float kChapterY = -352;
constexpr float kChapterFontSize = 50;
constexpr float kChapterArrowSize = 104;
constexpr float kChapterArrowX = 380;  // either side of the centre
// One chapter is a page of 4 x 5 tiles: the whole page at a glance, each big enough for a thumb.
constexpr int kTileColumns = 4;
constexpr int kTilesPerChapter = 20;
constexpr float kTileGridTop = -414;
constexpr float kTileSize = 170;
constexpr float kTileGap = 16;
constexpr float kTileRadius = 34;
constexpr float kTileFontSize = 58;
constexpr float kTileNumberY = 18;  // the number's centre above the tile's centre
constexpr float kTileStarSize = 42;
constexpr float kTileStarStep = 46;
constexpr float kTileStarY = 32;  // the stars' centre above the tile's bottom
constexpr float kTileLockSize = 80;
constexpr Color kTileWonFace = Color::RGB8(236, 243, 255);
constexpr Color kTileCurrentFace = Color::RGB8(255, 160, 44);
constexpr Color kTileLockedFace = Color::RGB8(205, 213, 232);
constexpr Color kTileLockInk = Color::RGB8(118, 132, 170);
constexpr Color kTileStarEmpty = Color::RGB8(188, 199, 224);  // the gold is the card's (kStarGold)
constexpr float kSliderY = -1384;
constexpr float kSliderWidth = 760;
constexpr float kSliderHeight = 36;
constexpr float kSliderKnob = 66;
constexpr Color kSliderTrack = Color::RGB8(214, 224, 244);
constexpr Color kSliderKnobFace = Color::RGB8(86, 150, 240);
constexpr float kStatY = -1466;
constexpr float kStatInset = 40;
constexpr float kStatFontSize = 56;
constexpr float kStatNameFontSize = 26;

// ---- the daily puzzle's card ---------------------------------------------------------------------
constexpr float kDailyCardWidth = 860;
constexpr float kDailyCardHeight = 1000;
constexpr float kDailyIconSize = 200;
constexpr float kDailyIconY = -290;
constexpr float kDailyDateY = -460;
constexpr float kDailyDateFontSize = 56;
constexpr float kDailyStreakY = -560;
constexpr float kDailyCardStreakFontSize = 58;
// The streak's warm ink, dark enough to read on the white card (the praise orange needs its rim).
constexpr Color kDailyStreakInk = Color::RGB8(176, 72, 0);
constexpr float kDailyStatusY = -650;
constexpr float kDailyStatusFontSize = 40;
constexpr float kDailyPlaySize = 200;
constexpr float kDailyPlayY = -840;
// Drops the first win of a day's puzzle pays on top of the board's drops.
constexpr int kDailyBonus = 100;

}  // namespace Design
