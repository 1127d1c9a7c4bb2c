// Design values of the shop, the settings panel and the small panels that open over them (unlock,
// thank-you), and the stored keys of everything the shop sells. Reference pixels of the 1080-wide canvas.
#pragma once
#include "engine/Math.h"

namespace Design {

// Canvases: the shop and settings over the play screen, the unlock and thank-you panels over those.
constexpr int kShopCanvasOrder = 12;
constexpr int kPopupCanvasOrder = 14;
constexpr int kNoticeCanvasOrder = 16;  // the advert line, over every panel

// ---- stored unlock keys ------------------------------------------------------------------------
// Item i of each tab is unlocked when the integer stored under its key is 2021. These keys are players'
// purchases: a released key NEVER changes and is never reused; new items get new keys at the end.
constexpr const char* kTubeObjectIDs[] = {"tube_classic", "tube_flask",  "tube_crystal", "tube_lab",
                                          "tube_potion",  "tube_bamboo", "tube_frost",   "tube_capsule"};
constexpr const char* kBgObjectIDs[] = {"bg_morning_sky", "bg_lagoon",  "bg_lavender", "bg_sunbeam",
                                        "bg_midnight",    "bg_blossom", "bg_meadow",   "bg_dunes"};

// ---- shared look -------------------------------------------------------------------------------
constexpr Color kSelectedRing = Color::RGB8(255, 176, 46);
constexpr Color kTileFace = Color::RGB8(236, 243, 255);
// A locked tile shows its item through a pale veil, with a small padlock chip in its corner.
constexpr Color kLockCover = Color(0.93f, 0.95f, 1.0f, 0.55f);
constexpr Color kLockChip = Color::RGB8(64, 78, 120);
constexpr Color kTabOffInk = Color::RGB8(96, 110, 140);
constexpr Color kRayColour = Color(1.0f, 0.86f, 0.45f, 0.65f);
constexpr float kCloseButtonSize = 110;
constexpr float kCloseInset = 18;  // the close button's centre from the card's top-right corner, inward
constexpr float kPanelTitleSize = 84;
constexpr float kPanelTitleY = -96;  // from the card's top

// ---- shop card -----------------------------------------------------------------------------------
constexpr float kShopCardWidth = 960;
constexpr float kShopCardHeight = 1640;
constexpr float kShopTabY = -220;
constexpr Vec2 kShopTabSize{420, 112};
constexpr float kShopTabGap = 24;
constexpr float kShopTabFontSize = 44;
constexpr float kShopBadgeSize = 46;
constexpr float kShopGridTop = 300;  // from the card's top
constexpr Vec2 kShopCellSize{256, 330};
constexpr Vec2 kShopCellSpacing{24, 22};
constexpr int kShopColumns = 3;
constexpr float kShopTileRadius = 34;
constexpr float kShopRingWidth = 9;
constexpr float kShopIconHeight = 254;  // the tile's picture, above its name
constexpr float kShopIconTop = 14;      // from the tile's top
constexpr float kShopNameFontSize = 34;
constexpr float kShopNameY = 30;  // the name's centre above the tile's bottom
constexpr float kShopLockGlyph = 44;
constexpr float kShopLockChip = 72;       // the padlock's round chip, in the tile's top-right corner
constexpr float kShopLockNameStrip = 62;  // the bottom of a tile the lock leaves uncovered
constexpr float kShopBottomRowY = 190;    // the buttons' centre above the card's bottom
constexpr Vec2 kShopBuyButtonSize{360, 136};
constexpr float kShopBuyButtonX = 200;  // either side of the centre
constexpr float kShopBuyFontSize = 58;
constexpr float kShopBuyIconSize = 64;
// Under the claimed free-drops button: when the next free drops come ("Next in 5 h 12 min").
constexpr float kShopNextFreeY = 84;  // its centre above the card's bottom
constexpr float kShopNextFreeFontSize = 34;

// ---- unlock and thank-you panels -------------------------------------------------------------------
constexpr float kPopupCardWidth = 780;
constexpr float kPopupCardHeight = 1120;
constexpr float kPopupRaysSize = 520;
constexpr float kPopupIconY = -360;  // the item's centre from the card's top
constexpr float kPopupTubeIconScale = 0.9f;
// Under the item: its name, then the line of congratulations, all above the button.
constexpr float kPopupNameY = -660;
constexpr float kPopupNameFontSize = 60;
constexpr float kPopupTextY = -810;
constexpr float kPopupTextFontSize = 44;
constexpr Vec2 kPopupTextSize{680, 170};
constexpr Vec2 kPopupButtonSize{300, 130};
constexpr float kPopupButtonY = 110;  // above the card's bottom
constexpr float kThanksAmountFontSize = 110;

// ---- settings card --------------------------------------------------------------------------------
constexpr float kSettingsCardWidth = 860;
constexpr float kSettingsCardHeight = 1130;  // five switch rows, then the version line
constexpr float kSettingsFirstRowY = -250;  // from the card's top
constexpr float kSettingsRowStep = 170;
constexpr float kSettingsIconSize = 104;
constexpr float kSettingsLabelFontSize = 54;
constexpr Vec2 kSwitchSize{170, 92};
constexpr float kSettingsStatusFontSize = 40;
constexpr float kSettingsRowInset = 70;  // icon and switch from the card's sides
// The version, small and quiet, along the card's bottom edge (its centre above the edge).
constexpr float kSettingsVersionFontSize = 30;
constexpr float kSettingsVersionY = 74;

}  // namespace Design
