// The scenes' design-time values in one place: screen metrics, where each piece of the interface sits,
// its sizes, colours and timings. Canvas values are reference pixels of the 1080-wide canvas (y up).
#pragma once
#include "engine/Math.h"

namespace Design {

// ---- screen and world ---------------------------------------------------------------------------
constexpr int kReferenceWidth = 1080;
constexpr int kReferenceHeight = 1920;
// The camera rule keeps 10.8 world units across: 100 canvas pixels per world unit on every phone.
constexpr float kCanvasPixelsPerUnit = 100.0f;
constexpr float kWorldWidth = 10.8f;
// Orthographic size for a screen `w` x `h` (the play controller applies the same rule).
constexpr float OrthographicSize(float w, float h) {
    return (h / w) * 9.6f / 1.7777778f;
}

// Screens squarer than 10:16 (tablets, landscape desktops) show the portrait reference design
// pillarboxed, as the window does: two rows of tubes need 10.8 world units of height between the
// heads-up buttons and the advert banner, which a squarer screen does not have.
constexpr float kSquarestAspect = 1.6f;  // height / width
// The advert banner along the bottom edge (reference pixels): panels and the board keep clear of it.
constexpr float kBottomBannerHeight = 150;
// A 9:16 background picture scaled to cover a view of `w` x `h` world units without distortion.
constexpr Vec2 BackgroundCover(float w, float h) {
    const float k = w / 9.0f > h / 16.0f ? w / 9.0f : h / 16.0f;
    return {9.0f * k, 16.0f * k};
}

// Drawing orders of the world, back to front (tubes use 3 and up, pours a few more).
constexpr int kBackgroundOrder = -1000;
constexpr int kHandOrder = 80;
constexpr int kHintMarkerOrder = 85;
constexpr int kDropOrder = 90;
constexpr int kConfettiOrder = 95;

// Canvas orders: the HUD, then the level-complete panel, then the loading bar over everything.
constexpr int kHudCanvasOrder = 0;
constexpr int kPanelCanvasOrder = 10;
constexpr int kLoadingCanvasOrder = 20;

// ---- colours ------------------------------------------------------------------------------------
constexpr Color kInk = Color::RGB8(44, 58, 94);        // dark text on light surfaces
constexpr Color kTitleInk = Color::RGB8(40, 92, 180);  // the game's name on the logo's plate
constexpr Color kWhite = Color::RGB8(255, 255, 255);
constexpr Color kTextShadow = Color(0.05f, 0.08f, 0.2f, 0.28f);
// White text over the backgrounds wears a solid navy rim: it reads on the palest theme and the darkest.
constexpr Color kTextRim = Color::RGB8(30, 44, 90);
constexpr float kTextRimWidth = 4.0f;
constexpr Color kPillFace = Color(1, 1, 1, 0.8f);
constexpr Color kBackdrop = Color(0.06f, 0.09f, 0.2f, 0.45f);  // behind the level-complete card
constexpr Color kPanelFace = Color::RGB8(252, 253, 255);
constexpr Color kPanelBorder = Color::RGB8(206, 220, 244);
constexpr Color kCountBadge = Color::RGB8(208, 44, 64);  // deep enough for its white number
constexpr Color kVideoBadge = Color::RGB8(255, 166, 52);
constexpr Color kLoadingFill = Color::RGB8(86, 178, 255);
constexpr Color kStartCameraColour = Color::RGB8(198, 226, 248);

// ---- top bar (anchored to the top edge) ---------------------------------------------------------
constexpr float kTopBarHeight = 150;
constexpr float kEdgeMargin = 36;  // nothing comes closer to a screen edge
constexpr float kBalancePillWidth = 236;
constexpr float kBalancePillHeight = 92;
constexpr float kBalanceIconSize = 64;
constexpr float kBalanceFontSize = 46;
constexpr float kBalanceMinFontSize = 26;
constexpr float kLevelFontSize = 62;
constexpr float kLevelMinFontSize = 28;  // the long loading line shrinks down to this
constexpr float kLevelTextWidth = 260;   // between the pill and the shop button
constexpr float kTopButtonSize = 104;
// "HARD" under the level line on the difficulty curve's peak levels: a red pill across the bar's foot.
constexpr float kHardBadgeWidth = 132;
constexpr float kHardBadgeHeight = 44;
constexpr float kHardBadgeFontSize = 30;
constexpr float kHardBadgeDrop = 6;  // how far it hangs below the bar
// Top bar, left to right: settings, balance pill, level, the level list, shop (with its badge), replay.
// The level list's button stands in the room between the level line and the shop.
constexpr float kLevelsButtonX = 205;  // its centre right of the bar's centre
constexpr float kTopButtonGap = 16;
constexpr float kShopBadgeDot = 34;

// ---- help row under the top bar: rewind, the level's drop counter, extra tube ---------------------
constexpr float kHelpRowTop = 172;  // distance of the row's top from the screen's top
constexpr float kHelpButtonSize = 140;
constexpr float kHelpButtonInset = 64;  // from the side edges
// One more round help button fits beside rewind, mirrored beside the extra tube if ever needed: its
// centre's distance from the left edge (same size and row as rewind).
constexpr float kHelpButtonGap = 28;
constexpr float kSpareHelpButtonX = kHelpButtonInset + kHelpButtonSize * 1.5f + kHelpButtonGap;
constexpr float kBadgeSize = 60;
constexpr float kBadgeInset = 14;  // the badge's centre from the button's top-right corner
constexpr float kPillPadding = 14;
constexpr float kBadgeFontSize = 34;
constexpr float kCounterIconSize = 58;
constexpr float kCounterFontSize = 50;
constexpr float kCounterTextWidth = 220;
constexpr float kCounterIconX = -40;  // the icon's centre left of the row's centre; the number starts at it
// The hint button stands beside the rewind button; its price sits on a pill across its foot.
constexpr float kHintButtonInset = 236;  // its left edge from the left side
constexpr float kHintPriceWidth = 112;
constexpr float kHintPriceHeight = 46;
constexpr float kHintPriceIconSize = 34;
constexpr float kHintPriceFontSize = 32;
constexpr int kHintPrice = 25;         // drops per hint
constexpr bool kFirstHintFree = true;  // the first hint of each level
constexpr Color kHintPriceFace = Color::RGB8(255, 255, 255);
// The daily puzzle's button mirrors the hint across the row, beside the extra tube; its streak sits on
// a pill across its foot like the hint's price.
constexpr float kDailyButtonInset = kHintButtonInset;  // its right edge from the right side
constexpr float kDailyStreakWidth = 124;
constexpr float kDailyStreakFontSize = 28;

// ---- the dead-end notice, under the help row -------------------------------------------------------
constexpr float kDeadEndTop = 336;  // its top from the screen's top
constexpr float kDeadEndWidth = 860;
constexpr float kDeadEndHeight = 150;
constexpr float kDeadEndFontSize = 42;
constexpr Color kDeadEndFace = Color(1, 1, 1, 0.88f);

// ---- the hint's marker over the receiving tube (world) -------------------------------------------
constexpr float kHintMarkerSize = 1.0f;
constexpr float kHintMarkerHeight = 1.05f;  // its centre above the tube's resting place
constexpr Color kHintMarkerColour = Color::RGB8(255, 196, 40);

// ---- board-relative texts (anchored to the centre, which is the world origin) --------------------
constexpr float kTutorialY = -640;  // below the single row and the hand (world y -6.4)
constexpr float kTutorialWidth = 900;
constexpr float kTutorialFontSize = 46;
constexpr float kTutorialHeight = 170;

// ---- level-complete panel ------------------------------------------------------------------------
// The card is as tall as its content: the bonus row only takes room when it is offered.
constexpr float kCardWidth = 860;
constexpr float kCardHeight = 1125;      // with the bonus offer
constexpr float kCardHeightAlone = 865;  // without it
constexpr float kCardY = 30;  // card centre above the screen centre, so an end-of-level video fits under it
constexpr float kCardRadius = 64;
constexpr float kCardSlice = 100;  // the card picture's corners and rim keep their size as it resizes
constexpr float kCaptionFontSize = 50;
constexpr Color kCaptionInk = Color::RGB8(72, 86, 124);
constexpr float kCaptionY = -92;  // "LEVEL N", from the card's top
constexpr float kPraiseFontSize = 96;
constexpr Color kPraiseColour = Color::RGB8(255, 150, 44);
constexpr Color kPraiseRim = Color::RGB8(110, 40, 0);  // the orange alone is too pale on the card
constexpr float kPraiseRimWidth = 5.0f;
constexpr Color kPraiseShadow = Color(0.6f, 0.3f, 0.05f, 0.25f);
// The win's stars under the caption: the middle one larger and higher, as a podium.
constexpr float kStarsY = -176;
constexpr float kStarSize = 84;
constexpr float kMiddleStarSize = 106;
constexpr float kStarSpacing = 112;
constexpr float kMiddleStarRise = 10;
constexpr Color kStarGold = Color::RGB8(255, 196, 36);
constexpr Color kStarEmpty = Color::RGB8(214, 222, 240);
// "NEW BEST!" as a tilted sticker beside the stars, right of the row.
constexpr Vec2 kStarsRaisedPos{290, -170};
constexpr float kStarsRaisedTilt = 12;  // degrees, anticlockwise
constexpr float kStarsRaisedFontSize = 30;
constexpr float kPraiseY = -277;
constexpr float kAmountIconSize = 110;
constexpr float kAmountFontSize = 96;
constexpr float kAmountGap = 24;  // between the drop and the number
constexpr float kAmountTextWidth = 360;
constexpr float kAmountY = -455;
// The bonus is a gold offer with its video mark; moving on is the green round button of the game.
constexpr float kX4Y = -675;
constexpr float kX4FontSize = 84;
constexpr float kX4Radius = 60;
constexpr float kX4BadgeSize = 96;
constexpr float kPourLineY = -532;  // between the amount and the bonus (or next) row
constexpr float kPourLineFontSize = 36;
constexpr Color kX4Rim = Color::RGB8(104, 44, 0);
constexpr Color kX4Badge = Color::RGB8(178, 78, 8);  // the video mark, darker than the gold it sits on
constexpr float kNextY = -935;
constexpr float kNextAloneY = kX4Y;  // without the offer the next button takes the bonus row
constexpr float kPanelPopFrom = 0.9f;
constexpr float kPanelPopSeconds = 0.25f;

// ---- loading -------------------------------------------------------------------------------------
constexpr float kLoadingBarWidth = 720;
constexpr float kLoadingBarHeight = 44;
constexpr float kLoadingBarY = -120;  // under the centre of the empty board
constexpr float kStartBarY = -420;    // start scene: under the logo
constexpr float kLogoWidth = 860;
constexpr float kLogoHeight = 670;
constexpr float kLogoY = 240;
constexpr float kTitleFontSize = 150;
constexpr float kTaglineFontSize = 50;
// Just under the logo's plate, so the line reads as part of the logo; the bar stands apart below.
constexpr float kTaglineY = -160;
constexpr Vec2 kTaglineSize{800, 80};

// ---- motion --------------------------------------------------------------------------------------
constexpr float kBobHeight = 0.12f;   // the tutorial hand, world units
constexpr float kBobSeconds = 1.1f;   // one full up-and-down
constexpr float kHandRestAfterSeconds = 6.0f;  // left alone this long, the hand holds still
constexpr float kLogoBobPixels = 14;  // the start scene's logo
constexpr float kLogoBobSeconds = 3.2f;
constexpr float kStartBarSeconds = 1.1f;  // the start bar fills over the minimum loading time

// ---- world pieces --------------------------------------------------------------------------------
constexpr float kDropSize = 0.46f;  // a flying drop, world units
constexpr float kHandSize = 1.5f;
constexpr float kConfettiHeight = 10.4f;  // above the view's centre: confetti falls in from the top

}  // namespace Design
