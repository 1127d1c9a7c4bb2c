// The level list and the daily puzzle's card, laid out on the 1080-wide canvas. Both are cards of the
// shop's kind (Panels::MakeCard); everything on a card hangs from its top.
#include "scenes/LevelScreens.h"

#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "scenes/ArtAssets.h"
#include "scenes/Design.h"
#include "scenes/Hud.h"
#include "scenes/LevelScreensDesign.h"
#include "scenes/PanelDesign.h"
#include "scenes/Panels.h"
#include "ui/ClosePanel.h"
#include "ui/DailyPanel.h"
#include "ui/LevelListPanel.h"

using namespace Design;

namespace {
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTopCentre{0.5f, 1.0f};
constexpr Vec2 kBottomCentre{0.5f, 0.0f};
constexpr Vec2 kLeftMiddle{0.0f, 0.5f};

// Rounds to the nearest whole pixel by adding a half and cutting the fraction, so 51.6 becomes
// 52.1 and then 52. This holds for sizes of zero and up; a negative value would be cut toward
// zero, -1.6 giving -1.
int Px(float v) {
    return static_cast<int>(v + 0.5f);
}

// Wraps a method without arguments as a listener for onClick. It keeps a Handle and looks the
// target up at each press, so a press does nothing once the handle yields null. Listeners that
// must pass a value, such as a tile's index, write out the same pattern by hand.
template <class T>
auto Calls(T* target, void (T::*action)()) {
    return [h = Handle<T>(target), action] {
        if (T* t = h.get()) (t->*action)();
    };
}

// A wide rounded button with a glyph on its left and a label.
Button* WideButton(GameObject* card, const std::string& name, const std::string& label, IconKind icon,
                   const ButtonColors& colors, const std::string& colorName, Vec2 size, float y) {
    Button* b = Hud::MakeButton(card, name,
                                ArtAssets::Button(Px(size.x), Px(size.y), size.y * 0.45f, colors, colorName));
    Hud::Place(b->gameObject(), kTopCentre, kCentre, size, {0, y});
    Image* glyph = Hud::Picture(b->gameObject(), "Icon", ArtAssets::Glyph(icon, Px(kWideIconSize), kWhite));
    // The glyph's centre lies half its width plus 36 from the left edge, which leaves 36 clear
    // beside it. The 6 lifts it by as much as the label, so the two stay level.
    Hud::Place(glyph->gameObject(), kLeftMiddle, kCentre, {kWideIconSize, kWideIconSize},
               {kWideIconSize * 0.5f + 36, 6});
    Text* text = Hud::Label(b->gameObject(), "Label", label, kWideFontSize, true, kWhite);
    Hud::SoftShadow(text);
    text->bestFit = true;
    text->wrap = false;
    text->minFontSize = 24;
    auto* rt = Hud::Stretch(text->gameObject());
    // These two lines replace the plain stretch, so they must come after it. With a centred pivot
    // the label starts at icon size + 70 and ends 30 short of the right edge: for an icon of 80,
    // the picture spans 36 to 116 and the text begins at 150. Changing only one of the two values
    // moves both edges.
    rt->sizeDelta = {-(kWideIconSize + 100), -30};
    rt->anchoredPosition = {(kWideIconSize + 40) * 0.5f, 6};
    return b;
}
}  // namespace

// Builds the card from top to bottom and hands each piece that changes later to the LevelListPanel
// on the card's root. The chapter line and tile numbers start empty, so the panel has to fill them
// before they show anything. The arrows, tiles and slider are wired to the panel here; the daily
// button gets no action of its own and is returned for the caller to connect.
LevelScreens::List LevelScreens::BuildLevelList(GameObject* canvas, float canvasHeight) {
    List list;
    Panels::Card c =
        Panels::MakeCard(canvas, "LevelListPanel", kListCardWidth, kListCardHeight, canvasHeight, true);
    list.closer = c.closer;
    auto* panel = c.root->AddComponent<LevelListPanel>();
    list.panel = panel;
    Panels::Title(c.card, "LEVELS", kListCardWidth);

    list.dailyBtn = WideButton(c.card, "DailyButton", "DAILY PUZZLE", IconKind::Calendar, UiArt::Orange(),
                               "orange", kListDailySize, kListDailyY);

    // The chapter line between its two arrows.
    panel->chapterText = Hud::Label(c.card, "Chapter", "", kChapterFontSize, true, kInk);
    panel->chapterText->wrap = false;
    panel->chapterText->bestFit = true;
    Hud::Place(panel->chapterText->gameObject(), kTopCentre, kCentre,
               {kListCardWidth - 2 * (kChapterArrowX - kChapterArrowSize), kChapterArrowSize},
               {0, kChapterY});
    panel->previousBtn = Hud::RoundButton(c.card, "PreviousChapter", IconKind::Previous, UiArt::Blue(),
                                          "blue", kChapterArrowSize);
    Hud::Place(panel->previousBtn->gameObject(), kTopCentre, kCentre, {kChapterArrowSize, kChapterArrowSize},
               {-kChapterArrowX, kChapterY});
    panel->nextBtn =
        Hud::RoundButton(c.card, "NextChapter", IconKind::Next, UiArt::Blue(), "blue", kChapterArrowSize);
    Hud::Place(panel->nextBtn->gameObject(), kTopCentre, kCentre, {kChapterArrowSize, kChapterArrowSize},
               {kChapterArrowX, kChapterY});
    panel->previousBtn->onClick.AddListener(Calls(panel, &LevelListPanel::_Previous));
    panel->nextBtn->onClick.AddListener(Calls(panel, &LevelListPanel::_Next));

    // The tiles of one chapter, made once and refilled page after page.
    panel->starEarned = ArtAssets::Glyph(IconKind::Star, Px(kTileStarSize), kStarGold);
    panel->starEmpty = ArtAssets::Glyph(IconKind::Star, Px(kTileStarSize), kTileStarEmpty);
    panel->wonFace = kTileWonFace;
    panel->currentFace = kTileCurrentFace;
    panel->lockedFace = kTileLockedFace;
    panel->wonInk = kInk;
    panel->currentInk = kWhite;
    // Made once before the loop and shared by all the tiles, as the lock looks the same on each.
    const auto lockPicture = ArtAssets::Glyph(IconKind::Lock, Px(kTileLockSize), kTileLockInk);
    const float step = kTileSize + kTileGap;
    for (int i = 0; i < kTilesPerChapter; ++i) {
        // Tiles fill row by row from the left: with 5 columns, tile 7 would land in row 1, column
        // 2.
        const int row = i / kTileColumns, col = i % kTileColumns;
        LevelListPanel::Tile tile;
        tile.face = Hud::Rounded(c.card, "Tile" + std::to_string(i), kTileWonFace, kTileRadius);
        tile.face->raycastTarget = true;
        // Columns are spread evenly about the card's middle: 5 of them would sit at -2, -1, 0, 1
        // and 2 steps, and 4 at -1.5 to 1.5. Offsets grow upward, so each row subtracts a step,
        // and the first row's centre is half a tile below the grid's top.
        Hud::Place(tile.face->gameObject(), kTopCentre, kCentre, {kTileSize, kTileSize},
                   {(static_cast<float>(col) - (kTileColumns - 1) * 0.5f) * step,
                    kTileGridTop - kTileSize * 0.5f - static_cast<float>(row) * step});
        // The button sits on the face itself, which is why the face takes raycasts above and is
        // also the graphic the button tints.
        tile.button = tile.face->gameObject()->AddComponent<Button>();
        tile.button->targetGraphic = tile.face;
        tile.button->colors.disabledColor = {1, 1, 1, 1};  // a locked tile shows its own face
        Hud::AddClick(tile.face->gameObject());
        tile.number = Hud::Label(tile.face->gameObject(), "Number", "", kTileFontSize, true, kInk);
        tile.number->wrap = false;
        tile.number->bestFit = true;
        tile.number->minFontSize = 24;
        Hud::Place(tile.number->gameObject(), kCentre, kCentre, {kTileSize - 20, kTileFontSize * 1.3f},
                   {0, kTileNumberY});
        for (int s = 0; s < 3; ++s) {
            Image* star = Hud::Picture(tile.face->gameObject(), "Star" + std::to_string(s), panel->starEmpty);
            // The middle star stands a little higher, as on the level-complete card.
            Hud::Place(star->gameObject(), kBottomCentre, kCentre, {kTileStarSize, kTileStarSize},
                       {(static_cast<float>(s) - 1) * kTileStarStep, kTileStarY + (s == 1 ? 8.0f : 0.0f)});
            tile.stars[s] = star;
        }
        Image* lock = Hud::Picture(tile.face->gameObject(), "Lock", lockPicture);
        Hud::Place(lock->gameObject(), kCentre, kCentre, {kTileLockSize, kTileLockSize}, {0, 0});
        tile.lock = lock->gameObject();
        // The listener passes the tile's place on the page, not a level number, since the same
        // tiles serve every chapter. The panel has to add the chapter itself.
        tile.button->onClick.AddListener([h = Handle<LevelListPanel>(panel), i] {
            if (LevelListPanel* p = h.get()) p->_Pick(i);
        });
        // Tiles are stored in creation order, so the index given to _Pick is also the index in
        // this list. Push the tile only after its fields are set, because the list keeps a copy.
        panel->tiles.push_back(tile);
    }

    // Any chapter in one drag.
    Image* track = Hud::Rounded(c.card, "ChapterSlider", kSliderTrack, kSliderHeight * 0.5f);
    track->raycastTarget = true;
    Hud::Place(track->gameObject(), kTopCentre, kCentre, {kSliderWidth, kSliderHeight}, {0, kSliderY});
    auto* slider = track->gameObject()->AddComponent<Slider>();
    slider->targetGraphic = track;
    // No tint on the track while it is pressed or disabled; only the knob's position changes.
    slider->transition = Selectable::Transition::None;
    auto* area = GameObject::Create("HandleArea", track->gameObject());
    // The area is one knob narrower than the track, so the knob's centre stops half a knob from
    // either end and never hangs over. A track of 800 with a knob of 60 gives an area of 740, with
    // centres from 30 to 770.
    Hud::Stretch(area)->sizeDelta = {-kSliderKnob, 0};
    Image* knob = Hud::Rounded(area, "Handle", kSliderKnobFace, kSliderKnob * 0.5f);
    auto* knobRt = Hud::Place(knob->gameObject(), kCentre, kCentre, {kSliderKnob, kSliderKnob}, {0, 0});
    slider->handleRect = Handle<RectTransform>(knobRt);
    slider->onValueChanged.AddListener([h = Handle<LevelListPanel>(panel)](float v) {
        if (LevelListPanel* p = h.get()) p->_SliderMoved(v);
    });
    panel->chapterSlider = slider;

    // The statistics: four figures over their names.
    static const char* const kStatNames[4] = {"LEVELS WON", "STARS", "DAY STREAK", "FEWEST POURS"};
    // The width inside both insets is cut into four equal columns, and each figure is centred in
    // its own. For a card of 960 with insets of 40 the step is 220, and the centres fall at -330,
    // -110, 110 and 330.
    const float statStep = (kListCardWidth - 2 * kStatInset) / 4;
    for (int i = 0; i < 4; ++i) {
        const float x = -kListCardWidth * 0.5f + kStatInset + statStep * (static_cast<float>(i) + 0.5f);
        Text* value = Hud::Label(c.card, std::string("Stat") + kStatNames[i], "0", kStatFontSize, true, kInk);
        value->wrap = false;
        value->bestFit = true;
        value->minFontSize = 24;
        Hud::Place(value->gameObject(), kTopCentre, kCentre, {statStep - 10, kStatFontSize * 1.3f},
                   {x, kStatY});
        Text* name = Hud::Label(c.card, std::string("StatName") + kStatNames[i], kStatNames[i],
                                kStatNameFontSize, true, kCaptionInk);
        name->wrap = false;
        name->bestFit = true;
        name->minFontSize = 16;
        Hud::Place(name->gameObject(), kTopCentre, kCentre, {statStep - 10, kStatNameFontSize * 1.4f},
                   {x, kStatY - kStatFontSize * 0.9f});
        // The order of kStatNames fixes the meaning of each slot: index 2 is the figure above DAY
        // STREAK. Reordering the names means reordering whatever fills statTexts.
        panel->statTexts[i] = value;
    }
    return list;
}

// Lays out the daily card in the same way as the level list: the DailyPanel on the root receives
// the text lines and the play button, and the caller gets the panel and the closer. The three
// lines start empty and wait for the panel's text.
LevelScreens::Daily LevelScreens::BuildDaily(GameObject* canvas, float canvasHeight) {
    Daily daily;
    Panels::Card c =
        Panels::MakeCard(canvas, "DailyPanel", kDailyCardWidth, kDailyCardHeight, canvasHeight, true);
    daily.closer = c.closer;
    auto* panel = c.root->AddComponent<DailyPanel>();
    daily.panel = panel;
    Panels::Title(c.card, "DAILY PUZZLE", kDailyCardWidth);
    Image* calendar = Hud::Picture(
        c.card, "Calendar",
        ArtAssets::IconButton(IconKind::Calendar, Px(kDailyIconSize), UiArt::Orange(), "orange"));
    Hud::Place(calendar->gameObject(), kTopCentre, kCentre, {kDailyIconSize, kDailyIconSize},
               {0, kDailyIconY});
    // Makes one centred line hung from the card's top, with 50 clear on either side and a box one
    // and a half times the font size high. Long text shrinks, but not below 20.
    auto line = [&](const char* name, float size, bool bold, Color ink, float y) {
        Text* t = Hud::Label(c.card, name, "", size, bold, ink);
        t->bestFit = true;
        t->minFontSize = 20;
        Hud::Place(t->gameObject(), kTopCentre, kCentre, {kDailyCardWidth - 100, size * 1.5f}, {0, y});
        return t;
    };
    panel->dateText = line("Date", kDailyDateFontSize, true, kInk, kDailyDateY);
    panel->streakText = line("Streak", kDailyCardStreakFontSize, true, kDailyStreakInk, kDailyStreakY);
    // The panel keeps both inks so it can recolour the streak line later; the line itself starts
    // in the first.
    panel->streakInk = kDailyStreakInk;
    panel->noStreakInk = kCaptionInk;
    panel->statusText = line("Status", kDailyStatusFontSize, false, kInk, kDailyStatusY);
    panel->playBtn =
        Hud::RoundButton(c.card, "PlayDaily", IconKind::Play, UiArt::Green(), "green", kDailyPlaySize);
    Hud::Place(panel->playBtn->gameObject(), kTopCentre, kCentre, {kDailyPlaySize, kDailyPlaySize},
               {0, kDailyPlayY});
    panel->playBtn->onClick.AddListener(Calls(panel, &DailyPanel::_Play));
    return daily;
}
