// The scenes' interface, laid out on the 1080-wide canvas. Everything at the top is anchored to the top
// edge; board-relative pieces are anchored to the centre, where the world's origin is (100 px a unit).
#include "scenes/Hud.h"

#include <string>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/services/Services.h"
#include "scenes/ArtAssets.h"
#include "scenes/Design.h"
#include "ui/AdvertNotice.h"
#include "ui/ButtonClick.h"
#include "ui/DailyButton.h"
#include "ui/FinishPanel.h"
#include "ui/LevelsCompletePanel.h"
#include "ui/PourScoreLine.h"
#include "ui/SaveProblemNotice.h"
#include "ui/StarRow.h"

using namespace Design;

namespace {
// Anchors and pivots are fractions of a rectangle, with x growing to the right and y growing
// upwards, so {0.5, 1} is the middle of the top edge. That is why offsets that go down from a top
// anchor are negative throughout this code.
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTopCentre{0.5f, 1.0f};
constexpr Vec2 kLeftMiddle{0.0f, 0.5f};
constexpr Vec2 kRightMiddle{1.0f, 0.5f};
constexpr Vec2 kTopRight{1.0f, 1.0f};

// Adding a half and cutting off the fraction rounds to the nearest pixel for sizes of zero or
// more: 61.6 gives 62 and 61.4 gives 61. The cast cuts towards zero, so this is for sizes, not for
// negative offsets.
int Px(float v) {
    return static_cast<int>(v + 0.5f);
}

// A small round marker over a button's corner.
Image* CornerBadge(GameObject* button, const std::string& name, const std::shared_ptr<Texture>& texture,
                   Color plain) {
    // The badge's middle is pinned to the button's top right corner and pulled in by kBadgeInset
    // both ways, so a later change of its size leaves its middle where it is.
    auto* obj = GameObject::Create(name, button);
    Hud::Place(obj, kTopRight, kCentre, {kBadgeSize, kBadgeSize}, {-kBadgeInset, -kBadgeInset});
    auto* image = obj->AddComponent<Image>();
    if (texture) {
        image->SetTexture(texture);
    } else {
        // Without a texture the badge is a flat disc, because a corner radius of half its side
        // makes the square round. Whoever resizes it must set the radius again, as the shop and
        // daily dots do.
        image->color = plain;
        image->cornerRadius = kBadgeSize * 0.5f;
    }
    // The badge lies over part of the button, so it must let presses through to it.
    image->raycastTarget = false;
    return image;
}

// A panel's card over a dim backdrop that takes every press, so the board cannot be played under it.
// Sliced, so the card keeps its round corners at any height; everything on it hangs from its top.
RectTransform* CardOverBackdrop(GameObject* root) {
    // Made before the card so that it is drawn behind it. The negative inset makes it 8 units
    // wider and taller than the root, 4 past each edge, so no bright line shows at the screen's
    // border.
    auto* backdrop = GameObject::Create("Backdrop", root);
    Hud::Stretch(backdrop, -4);
    backdrop->AddComponent<Image>()->color = kBackdrop;
    Image* face = Hud::Picture(root, "Card",
                               ArtAssets::PanelSlices(Px(kCardWidth), Px(kCardHeight), kCardRadius, Px(kCardSlice)));
    // Picture keeps a texture's proportions and ignores presses, and the card needs the opposite
    // of both. It has to take other heights, and a press on its face must stop there.
    face->preserveAspect = false;
    face->raycastTarget = true;
    face->type = Image::Type::Sliced;
    // The margins must match the slice size given to PanelSlices above: they mark the corners that
    // are kept as drawn while the middle stretches.
    face->border = {kCardSlice, kCardSlice, kCardSlice, kCardSlice};
    return Hud::Place(face->gameObject(), kCentre, kCentre, {kCardWidth, kCardHeight}, {0, kCardY});
}
}  // namespace

// ---- builders ------------------------------------------------------------------------------

GameObject* Hud::MakeCanvas(const std::string& name, int order) {
    // The order decides which canvas lies in front. GameScene gives the board's display, the
    // panels, the shop, the popups, the loading screen and the notices a canvas each.
    auto* obj = GameObject::Create(name);
    obj->AddComponent<Canvas>()->sortingOrder = order;
    return obj;
}

// Gives an object a fixed size. Both anchors are the same point, so sizeDelta is the size itself
// and pos is the way from that point to the pivot. On a parent 1080 wide, a right-middle anchor
// and pivot with x -40 puts the right edge at 1040. All five values are written, so placing an
// object again replaces its old layout fully.
RectTransform* Hud::Place(GameObject* obj, Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 pos) {
    auto* rt = obj->GetComponent<RectTransform>();
    if (!rt) rt = obj->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->sizeDelta = size;
    rt->anchoredPosition = pos;
    return rt;
}

// Ties an object to all four sides of its parent, so it follows the parent's size. With the
// anchors in opposite corners sizeDelta is added to the parent's size: an inset of 16 in a 600 by
// 100 parent gives 568 by 68. A negative inset reaches past the parent. Callers that need uneven
// margins change sizeDelta and anchoredPosition afterwards.
RectTransform* Hud::Stretch(GameObject* obj, float inset) {
    auto* rt = obj->GetComponent<RectTransform>();
    if (!rt) rt = obj->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->pivot = kCentre;
    rt->sizeDelta = {-2 * inset, -2 * inset};
    rt->anchoredPosition = {0, 0};
    return rt;
}

// Sets only the text and its look; the caller must still give it a rectangle with Place or
// Stretch. Labels take no presses, so one laid over a button does not block it.
Text* Hud::Label(GameObject* parent, const std::string& name, const std::string& text, float fontSize,
                 bool bold, Color color, TextAnchor alignment) {
    auto* obj = GameObject::Create(name, parent);
    auto* t = obj->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->bold = bold;
    t->color = color;
    t->alignment = alignment;
    t->raycastTarget = false;
    return t;
}

// For decoration: it takes no presses and keeps the texture's shape inside whatever rectangle the
// caller gives it. A caller that wants it stretched has to turn preserveAspect off, as the panel
// card does.
Image* Hud::Picture(GameObject* parent, const std::string& name, const std::shared_ptr<Texture>& texture) {
    auto* image = GameObject::Create(name, parent)->AddComponent<Image>();
    image->SetTexture(texture);
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

// A flat shape without a texture. Callers pass half the height as the radius to get a pill, so the
// height given to Place afterwards has to be the one the radius was worked out from.
Image* Hud::Rounded(GameObject* parent, const std::string& name, Color color, float radius) {
    auto* image = GameObject::Create(name, parent)->AddComponent<Image>();
    image->color = color;
    image->cornerRadius = radius;
    image->raycastTarget = false;
    return image;
}

// The image is added first because the button needs it as its target graphic. Its raycastTarget is
// left alone, unlike in Picture, since this is the surface the player presses. The size is still
// the caller's to set.
Button* Hud::MakeButton(GameObject* parent, const std::string& name,
                        const std::shared_ptr<Texture>& texture) {
    auto* obj = GameObject::Create(name, parent);
    auto* image = obj->AddComponent<Image>();
    image->SetTexture(texture);
    auto* button = obj->AddComponent<Button>();
    button->targetGraphic = image;
    AddClick(obj);
    return button;
}

// A solid dark rim keeps white text readable on the palest theme, and a soft drop shadow lifts it off
// the board.
void Hud::SoftShadow(Text* t) {
    // This overwrites the text's shadow and outline settings, so a text with colours of its own,
    // such as the praise line, must change them after this call and not before.
    t->shadow = true;
    t->shadowColor = kTextShadow;
    t->shadowOffset = {0, -4};
    t->outline = true;
    t->outlineColor = kTextRim;
    t->outlineWidth = kTextRimWidth;
}

// The check keeps a second call from adding a second ButtonClick to the same object.
void Hud::AddClick(GameObject* obj) {
    if (!obj->GetComponent<ButtonClick>()) obj->AddComponent<ButtonClick>();
}

// The size here only sets how large the picture is drawn. The rectangle comes from the caller's
// Place, which should use the same size so the picture is not scaled.
Button* Hud::RoundButton(GameObject* parent, const std::string& name, IconKind icon,
                         const ButtonColors& colors, const std::string& colorName, float size) {
    return MakeButton(parent, name, ArtAssets::IconButton(icon, Px(size), colors, colorName));
}

// ---- the play screen -----------------------------------------------------------------------

Hud::TopBar Hud::BuildTopBar(GameObject* canvas) {
    TopBar bar;
    auto* topObj = GameObject::Create("Top", canvas);
    bar.top = RectTransform::Of(topObj);
    // The bar spans the canvas: with the anchors at both top corners, a width of 0 in sizeDelta
    // means exactly as wide as the parent. The pivot on the top edge makes the height grow
    // downwards only.
    bar.top->anchorMin = {0, 1};
    bar.top->anchorMax = {1, 1};
    bar.top->pivot = kTopCentre;
    bar.top->sizeDelta = {0, kTopBarHeight};
    bar.top->anchoredPosition = {0, 0};

    bar.settingsBtn =
        RoundButton(topObj, "Settings", IconKind::Settings, UiArt::Purple(), "purple", kTopButtonSize);
    Place(bar.settingsBtn->gameObject(), kLeftMiddle, kLeftMiddle, {kTopButtonSize, kTopButtonSize},
          {kEdgeMargin, 0});

    // Balance: a soft pill with the drop icon and the number.
    Image* pill = Rounded(topObj, "Balance", kPillFace, kBalancePillHeight * 0.5f);
    // Positions along the bar are added up from the edge, margin, button, then gap, so a change to
    // the button size moves the pill with it. The shop button does the same from the right with
    // negative offsets.
    Place(pill->gameObject(), kLeftMiddle, kLeftMiddle, {kBalancePillWidth, kBalancePillHeight},
          {kEdgeMargin + kTopButtonSize + kTopButtonGap, 0});
    Image* icon = Picture(pill->gameObject(), "DropIcon", ArtAssets::WaterDrop(Px(kBalanceIconSize)));
    Place(icon->gameObject(), kLeftMiddle, kLeftMiddle, {kBalanceIconSize, kBalanceIconSize},
          {kPillPadding, 0});
    bar.balanceText = Label(pill->gameObject(), "BalanceText", "0", kBalanceFontSize, true, kInk);
    // A long-saved balance shrinks to stay inside the pill rather than run past its round end.
    bar.balanceText->wrap = false;
    bar.balanceText->bestFit = true;
    bar.balanceText->minFontSize = kBalanceMinFontSize;
    // The number fills the pill right of the icon.
    const float leftInset = kBalanceIconSize + 2 * kPillPadding, rightInset = kPillPadding;
    auto* brt = Stretch(bar.balanceText->gameObject());
    // Uneven margins on a stretched text: the width shrinks by their sum and the middle moves by
    // half their difference. With an icon of 60 and a padding of 14 the insets are 88 and 14, so
    // the text is 102 narrower than the pill and sits 37 right of its middle.
    brt->sizeDelta = {-(leftInset + rightInset), 0};
    brt->anchoredPosition = {(leftInset - rightInset) * 0.5f, 0};

    // Between the pill and the replay button; the longer loading line shrinks to fit on one line.
    bar.levelText = Label(topObj, "LevelText", "", kLevelFontSize, true, kWhite);
    SoftShadow(bar.levelText);
    bar.levelText->wrap = false;
    bar.levelText->bestFit = true;
    bar.levelText->minFontSize = kLevelMinFontSize;
    // The level text has a fixed width around the bar's middle, so it does not give way to its
    // neighbours. When a button or the pill grows, kLevelTextWidth has to be checked against the
    // room left.
    Place(bar.levelText->gameObject(), kCentre, kCentre, {kLevelTextWidth, kTopBarHeight - 40}, {0, 0});
    Image* hard = Rounded(topObj, "HardBadge", kCountBadge, kHardBadgeHeight * 0.5f);
    // Anchored to the bar's bottom edge and dropped below it, so the badge hangs under the level
    // text and keeps that distance if the bar's height changes.
    Place(hard->gameObject(), {0.5f, 0.0f}, kCentre, {kHardBadgeWidth, kHardBadgeHeight},
          {0, -kHardBadgeDrop});
    Text* hardText = Label(hard->gameObject(), "HardText", "HARD", kHardBadgeFontSize, true, kWhite);
    Stretch(hardText->gameObject());
    hard->gameObject()->SetActive(false);
    bar.hardBadge = hard->gameObject();

    bar.replayBtn = RoundButton(topObj, "Replay", IconKind::Replay, UiArt::Blue(), "blue", kTopButtonSize);
    Place(bar.replayBtn->gameObject(), kRightMiddle, kRightMiddle, {kTopButtonSize, kTopButtonSize},
          {-kEdgeMargin, 0});

    bar.shopBtn = RoundButton(topObj, "Shop", IconKind::Shop, UiArt::Orange(), "orange", kTopButtonSize);
    Place(bar.shopBtn->gameObject(), kRightMiddle, kRightMiddle, {kTopButtonSize, kTopButtonSize},
          {-(kEdgeMargin + kTopButtonSize + kTopButtonGap), 0});
    // The null texture asks CornerBadge for the plain disc. It comes at the full badge size and is
    // then cut down to a dot, which is why the corner radius is set again along with the size.
    bar.shopBadge = CornerBadge(bar.shopBtn->gameObject(), "ShopBadge", nullptr, kCountBadge)->gameObject();
    auto* dotRt = RectTransform::Of(bar.shopBadge);
    dotRt->sizeDelta = {kShopBadgeDot, kShopBadgeDot};
    bar.shopBadge->GetComponent<Image>()->cornerRadius = kShopBadgeDot * 0.5f;
    // Hidden from the start. GameScene hands this object to the shop button's NotifiAds component
    // as its notifiObj.
    bar.shopBadge->SetActive(false);

    bar.levelsBtn = RoundButton(topObj, "Levels", IconKind::Levels, UiArt::Blue(), "blue", kTopButtonSize);
    Place(bar.levelsBtn->gameObject(), kCentre, kCentre, {kTopButtonSize, kTopButtonSize},
          {kLevelsButtonX, 0});
    return bar;
}

Hud::HelpRow Hud::BuildHelpRow(GameObject* canvas) {
    HelpRow row;
    auto* rowObj = GameObject::Create("HelpRow", canvas);
    auto* rt = RectTransform::Of(rowObj);
    // Laid out like the top bar but pushed down by kHelpRowTop, so the row keeps its distance from
    // the screen's top edge on taller screens and does not drift with the centre.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = kTopCentre;
    rt->sizeDelta = {0, kHelpButtonSize};
    rt->anchoredPosition = {0, -kHelpRowTop};

    row.rewindBtn =
        RoundButton(rowObj, "Rewind", IconKind::Rewind, UiArt::Orange(), "orange", kHelpButtonSize);
    Place(row.rewindBtn->gameObject(), kLeftMiddle, kLeftMiddle, {kHelpButtonSize, kHelpButtonSize},
          {kHelpButtonInset, 0});
    Image* count = CornerBadge(row.rewindBtn->gameObject(), "RewindCount", nullptr, kCountBadge);
    row.rewindText = Label(count->gameObject(), "RewindText", "5", kBadgeFontSize, true, kWhite);
    Stretch(row.rewindText->gameObject());
    // The helps wear a video mark only where a video plays for them (not in a browser).
    const bool videos = Services::adNetwork().rewardsPlayVideos();
    // Drawn after the count, so it covers it when no free rewinds are left.
    if (videos) {
        // Where no video plays for a reward this mark is never made and the row's field is left as
        // it was. Code that uses rewindAdsObj must therefore allow for there being no mark;
        // moreTubeAdsObj follows the same rule.
        row.rewindAdsObj =
            CornerBadge(row.rewindBtn->gameObject(), "RewindVideo",
                        ArtAssets::Badge(IconKind::Video, Px(kBadgeSize), kVideoBadge), kVideoBadge)
                ->gameObject();
        row.rewindAdsObj->SetActive(false);
    }

    row.moreTubeBtn =
        RoundButton(rowObj, "MoreTube", IconKind::AddTube, UiArt::Green(), "green", kHelpButtonSize);
    Place(row.moreTubeBtn->gameObject(), kRightMiddle, kRightMiddle, {kHelpButtonSize, kHelpButtonSize},
          {-kHelpButtonInset, 0});
    // Unlike the rewind mark, this one is left showing: the extra tube button has no count
    // underneath for it to cover.
    if (videos)
        row.moreTubeAdsObj =
            CornerBadge(row.moreTubeBtn->gameObject(), "MoreTubeVideo",
                        ArtAssets::Badge(IconKind::Video, Px(kBadgeSize), kVideoBadge), kVideoBadge)
                ->gameObject();

    // The level's own drop counter between the two: hidden until the first drop lands.
    row.dropIcon = Picture(rowObj, "LevelDropIcon", ArtAssets::WaterDrop(Px(kCounterIconSize)));
    Place(row.dropIcon->gameObject(), kCentre, kCentre, {kCounterIconSize, kCounterIconSize},
          {kCounterIconX, 0});
    row.dropIcon->gameObject()->SetActive(false);
    row.dropCountText =
        Label(rowObj, "LevelDropText", "", kCounterFontSize, true, kWhite, TextAnchor::MiddleLeft);
    SoftShadow(row.dropCountText);
    // The pivot on the left and the left alignment start the number at the row's middle, so more
    // digits grow to the right, away from the drop icon. The text needs no hiding beside the
    // hidden icon because it is empty.
    Place(row.dropCountText->gameObject(), kCentre, kLeftMiddle, {kCounterTextWidth, kCounterIconSize + 30},
          {0, 0});

    row.hintBtn = RoundButton(rowObj, "Hint", IconKind::Hint, UiArt::Purple(), "purple", kHelpButtonSize);
    Place(row.hintBtn->gameObject(), kLeftMiddle, kLeftMiddle, {kHelpButtonSize, kHelpButtonSize},
          {kHintButtonInset, 0});
    // The price across the button's foot: a white pill with a drop and the number (or "FREE").
    Image* price = Rounded(row.hintBtn->gameObject(), "HintPrice", kHintPriceFace, kHintPriceHeight * 0.5f);
    // The pill's middle sits 4 above the button's bottom edge, so it straddles that edge: one 44
    // high would reach 26 up over the button and 18 below it.
    Place(price->gameObject(), {0.5f, 0.0f}, kCentre, {kHintPriceWidth, kHintPriceHeight}, {0, 4});
    Image* priceIcon =
        Picture(price->gameObject(), "HintPriceIcon", ArtAssets::WaterDrop(Px(kHintPriceIconSize)));
    Place(priceIcon->gameObject(), kLeftMiddle, kLeftMiddle, {kHintPriceIconSize, kHintPriceIconSize},
          {8, 0});
    row.hintPriceIcon = priceIcon->gameObject();
    row.hintPriceText = Label(price->gameObject(), "HintPriceText", "", kHintPriceFontSize, true, kInk);
    row.hintPriceText->wrap = false;
    row.hintPriceText->bestFit = true;
    row.hintPriceText->minFontSize = 18;
    auto* prt = Stretch(row.hintPriceText->gameObject());
    const float priceLeft = kHintPriceIconSize + 10;
    // The same uneven margins as in the balance pill. With an icon of 30 the text starts 40 from
    // the left, 2 past the icon, and ends 8 before the right side: 48 narrower and moved 16 to the
    // right.
    prt->sizeDelta = {-(priceLeft + 8), 0};
    prt->anchoredPosition = {(priceLeft - 8) * 0.5f, 0};

    row.dailyBtn =
        RoundButton(rowObj, "Daily", IconKind::Calendar, UiArt::Orange(), "orange", kHelpButtonSize);
    Place(row.dailyBtn->gameObject(), kRightMiddle, kRightMiddle, {kHelpButtonSize, kHelpButtonSize},
          {-kDailyButtonInset, 0});
    // The component must sit on the button's own object, because GameScene looks it up there to
    // refresh it after a win.
    auto* daily = row.dailyBtn->gameObject()->AddComponent<DailyButton>();
    daily->dot = CornerBadge(row.dailyBtn->gameObject(), "DailyDot", nullptr, kCountBadge)->gameObject();
    auto* dailyDotRt = RectTransform::Of(daily->dot);
    dailyDotRt->sizeDelta = {kShopBadgeDot, kShopBadgeDot};
    daily->dot->GetComponent<Image>()->cornerRadius = kShopBadgeDot * 0.5f;
    Image* streak =
        Rounded(row.dailyBtn->gameObject(), "DailyStreak", kHintPriceFace, kHintPriceHeight * 0.5f);
    Place(streak->gameObject(), {0.5f, 0.0f}, kCentre, {kDailyStreakWidth, kHintPriceHeight}, {0, 4});
    daily->streakPill = streak->gameObject();
    daily->streakText = Label(streak->gameObject(), "DailyStreakText", "", kDailyStreakFontSize, true, kInk);
    daily->streakText->wrap = false;
    daily->streakText->bestFit = true;
    daily->streakText->minFontSize = 16;
    Stretch(daily->streakText->gameObject(), 6);
    return row;
}

Text* Hud::BuildTutorialText(GameObject* canvas) {
    Text* t = Label(canvas, "TutorialText", "", kTutorialFontSize, true, kWhite);
    SoftShadow(t);
    Place(t->gameObject(), kCentre, kCentre, {kTutorialWidth, kTutorialHeight}, {0, kTutorialY});
    // Starts hidden and empty; GameScene passes it to the play controller as its tutorialText.
    t->gameObject()->SetActive(false);
    return t;
}

Hud::Notice Hud::BuildDeadEndNotice(GameObject* canvas) {
    Notice notice;
    // Neither the face nor its text takes presses, so the notice does not stop the player from
    // using the board or the buttons while it shows.
    Image* face = Rounded(canvas, "DeadEndNotice", kDeadEndFace, 40);
    notice.root = face->gameObject();
    Place(notice.root, kTopCentre, kTopCentre, {kDeadEndWidth, kDeadEndHeight}, {0, -kDeadEndTop});
    notice.text = Label(notice.root, "DeadEndText", "", kDeadEndFontSize, true, kInk);
    Stretch(notice.text->gameObject(), 16);
    notice.root->SetActive(false);
    return notice;
}

Hud::FinishCard Hud::BuildFinishPanel(GameObject* canvas) {
    FinishCard card;
    auto* root = GameObject::Create("FinishPanel", canvas);
    // The root fills the canvas so that the backdrop, stretched over the root, covers the whole
    // screen and not just the card.
    Stretch(root);
    card.panel = root->AddComponent<FinishPanel>();
    // A starting value that a scene may replace. GameScene sets it to 1 because it animates the
    // panel with a ClosePanel, so changing kPanelPopFrom does not alter the pop there.
    card.panel->appearScale = kPanelPopFrom;
    card.panel->appearSeconds = kPanelPopSeconds;

    RectTransform* cardRect = CardOverBackdrop(root);
    GameObject* cardObj = cardRect->gameObject();
    card.panel->card = cardRect;
    // The card has one height with the x4 offer and one without. Its pieces are anchored to its
    // top edge, so a change of height leaves their distances from that edge as they are.
    card.panel->cardSizeWithOffer = {kCardWidth, kCardHeight};
    card.panel->cardSizeAlone = {kCardWidth, kCardHeightAlone};

    card.panel->levelText = Label(cardObj, "LevelCaption", "", kCaptionFontSize, true, kCaptionInk);
    Place(card.panel->levelText->gameObject(), kTopCentre, kCentre,
          {kCardWidth - 80, kCaptionFontSize * 1.4f}, {0, kCaptionY});

    // The win's stars, popping in one after another.
    auto* starsObj = GameObject::Create("Stars", cardObj);
    Place(starsObj, kTopCentre, kCentre, {3 * kStarSpacing, kMiddleStarSize}, {0, kStarsY});
    card.stars = starsObj->AddComponent<StarRow>();
    // Both pictures are drawn at the middle star's size and shared by all three stars; the smaller
    // side stars scale them down.
    card.stars->earnedPicture = ArtAssets::Glyph(IconKind::Star, Px(kMiddleStarSize), kStarGold);
    card.stars->emptyPicture = ArtAssets::Glyph(IconKind::Star, Px(kMiddleStarSize), kStarEmpty);
    // Taking 1 from the index centres the row: with a spacing of 150 the stars stand at -150, 0
    // and 150. The middle one is larger and raised. Each starts with the empty picture.
    for (int i = 0; i < 3; ++i) {
        const float size = i == 1 ? kMiddleStarSize : kStarSize;
        Image* star = Picture(starsObj, "Star" + std::to_string(i), card.stars->emptyPicture);
        Place(star->gameObject(), kCentre, kCentre, {size, size},
              {(static_cast<float>(i) - 1) * kStarSpacing, i == 1 ? kMiddleStarRise : 0.0f});
        card.stars->stars[i] = star;
    }
    // A child of the card and not of the star row, so hiding the row does not hide it. That is why
    // both are switched off separately below.
    card.stars->raisedText =
        Label(cardObj, "NewBest", "NEW BEST!", kStarsRaisedFontSize, true, kPraiseColour);
    card.stars->raisedText->outline = true;
    card.stars->raisedText->outlineColor = kPraiseRim;
    card.stars->raisedText->outlineWidth = 2.5f;
    Place(card.stars->raisedText->gameObject(), kTopCentre, kCentre, {200, kStarsRaisedFontSize * 1.4f},
          kStarsRaisedPos);
    card.stars->raisedText->transform().SetLocalRotation(kStarsRaisedTilt);
    card.stars->raisedText->gameObject()->SetActive(false);
    starsObj->SetActive(false);

    card.praise = Label(cardObj, "Praise", "WELL DONE!", kPraiseFontSize, true, kPraiseColour);
    SoftShadow(card.praise);
    // These follow SoftShadow on purpose, since it would put the common text colours back.
    card.praise->shadowColor = kPraiseShadow;
    card.praise->outlineColor = kPraiseRim;
    card.praise->outlineWidth = kPraiseRimWidth;
    Place(card.praise->gameObject(), kTopCentre, kCentre, {kCardWidth - 80, kPraiseFontSize * 1.5f},
          {0, kPraiseY});

    Image* icon = Picture(cardObj, "AmountIcon", ArtAssets::WaterDrop(Px(kAmountIconSize)));
    // The icon and the number stand on either side of the card's middle with the gap between them.
    // For an icon of 90 and a gap of 20 the icon's middle is at -55 and its right edge at -10,
    // while the number starts at 10. The pair is not centred again for longer numbers.
    Place(icon->gameObject(), kTopCentre, kCentre, {kAmountIconSize, kAmountIconSize},
          {-(kAmountIconSize + kAmountGap) * 0.5f, kAmountY});
    Text* amount = Label(cardObj, "Amount", "0", kAmountFontSize, true, kInk, TextAnchor::MiddleLeft);
    Place(amount->gameObject(), kTopCentre, kLeftMiddle, {kAmountTextWidth, kAmountFontSize * 1.4f},
          {kAmountGap * 0.5f, kAmountY});
    card.panel->waterDropText = amount;

    Text* pours = Label(cardObj, "PourLine", "", kPourLineFontSize, true, kInk);
    pours->wrap = false;
    pours->bestFit = true;
    pours->minFontSize = 24;
    Place(pours->gameObject(), kTopCentre, kCentre, {kCardWidth - 80, kPourLineFontSize * 1.5f},
          {0, kPourLineY});
    // The score line lives on the text's own object, so switching that object off hides both
    // together.
    card.pourLine = pours->gameObject()->AddComponent<PourScoreLine>();
    card.pourLine->text = pours;
    pours->gameObject()->SetActive(false);

    Button* x4 = MakeButton(cardObj, "X4Button",
                            ArtAssets::Button(Px(FinishPanel::kX4Width), Px(FinishPanel::kX4Height),
                                              kX4Radius, UiArt::Orange(), "orange"));
    Place(x4->gameObject(), kTopCentre, kCentre, {FinishPanel::kX4Width, FinishPanel::kX4Height}, {0, kX4Y});
    // Labels stretch with the button so they grow with it when it pops in.
    Text* x4Label = Label(x4->gameObject(), "X4Text", "x4", kX4FontSize, true, kWhite);
    x4Label->bestFit = true;
    x4Label->minFontSize = 8;
    SoftShadow(x4Label);
    x4Label->outlineColor = kX4Rim;
    // Both sit on the button's face, which is raised above its darker lip.
    auto* lrt = Stretch(x4Label->gameObject());
    // These anchors are fractions of the button, so the label's area scales with it. On a button
    // of 400 by 150 they run from 24 to 376 across and from 24 to the top, leaving the bottom 16
    // percent for the lip.
    lrt->anchorMin = {0.06f, 0.16f};
    lrt->anchorMax = {0.94f, 1.0f};
    // Beside the video mark where a video plays for the bonus; alone on the face where none does.
    if (Services::adNetwork().rewardsPlayVideos()) {
        // The label now ends at 0.6 of the width, exactly where the video mark begins, so the two
        // cannot overlap at any button size.
        lrt->anchorMax.x = 0.6f;
        // GameScene finds this mark by the name "X4Video" to grey it when its video is not to be
        // had, so the name must be changed in both places. Where no video plays there is nothing
        // under that name.
        Image* video = Picture(x4->gameObject(), "X4Video",
                               ArtAssets::Badge(IconKind::Video, Px(kX4BadgeSize), kX4Badge));
        auto* vrt = Stretch(video->gameObject());
        vrt->anchorMin = {0.6f, 0.22f};
        vrt->anchorMax = {0.9f, 0.86f};
    }
    card.panel->x4Btn = x4;
    // The listener holds a handle and not a bare pointer, so a press after the panel is gone finds
    // null and does nothing.
    x4->onClick.AddListener([panel = Handle<FinishPanel>(card.panel)] {
        if (FinishPanel* p = panel.get()) p->_x4();
    });

    Button* next =
        RoundButton(cardObj, "NextButton", IconKind::Next, UiArt::Green(), "green", FinishPanel::kNextWidth);
    Place(next->gameObject(), kTopCentre, kCentre, {FinishPanel::kNextWidth, FinishPanel::kNextHeight},
          {0, kNextY});
    card.panel->nextBtn = next;
    // The two spots belong with the two card sizes above: kNextY leaves room for the x4 button,
    // and kNextAloneY is for the shorter card without it. A change to one card height usually
    // calls for a look at its spot too.
    card.panel->placeNextButton = true;
    card.panel->nextPosWithOffer = {0, kNextY};
    card.panel->nextPosAlone = {0, kNextAloneY};

    root->SetActive(false);
    return card;
}

// The last-level screen shares the level-complete card's look.
namespace {
// The heights from here to the list button are measured down from the card's top edge to a piece's
// middle, hence the minus signs. The pick row at -560 with buttons of 150 takes up -485 to -635,
// and the play button at -800 with a size of 200 starts at -700.
constexpr float kDoneTitleY = -130;
constexpr float kDoneTitleFontSize = 72;
constexpr float kDoneMessageY = -330;
constexpr float kDoneMessageFontSize = 50;
constexpr float kPickY = -560;
constexpr float kPickFontSize = 72;
constexpr float kPickStepSize = 150;
constexpr float kPickStepX = 300;
constexpr float kPlayY = -800;
constexpr float kPlaySize = 200;
constexpr Vec2 kDoneListSize{480, 120};
constexpr float kDoneListY = -990;
constexpr float kDoneListFontSize = 52;
constexpr float kNoticeWidth = 980;
constexpr float kNoticeHeight = 150;
constexpr float kNoticeY = kBottomBannerHeight + 30;  // its bottom, clear of the advert banner
constexpr float kNoticeFontSize = 40;
constexpr Color kNoticeColour = Color(0.12f, 0.1f, 0.16f, 0.82f);
// The advert line sits over the lower board, clear of the banner, wide enough for its longer text.
constexpr float kAdvertNoticeWidth = 900;
constexpr float kAdvertNoticeHeight = 120;
constexpr float kAdvertNoticeY = 330;  // its bottom above the screen's bottom
constexpr float kAdvertNoticeFontSize = 44;
}  // namespace

SaveProblemNotice* Hud::BuildSaveNotice(GameObject* canvas) {
    auto* obj = GameObject::Create("SaveNotice", canvas);
    // The component sits on the outer object, which stays active, and only the box inside is
    // switched off. Hiding the outer object would switch the component off too.
    auto* notice = obj->AddComponent<SaveProblemNotice>();
    Image* box = Rounded(obj, "Box", kNoticeColour, kNoticeHeight * 0.3f);
    box->raycastTarget = false;
    Place(box->gameObject(), {0.5f, 0.0f}, {0.5f, 0.0f}, {kNoticeWidth, kNoticeHeight}, {0, kNoticeY});
    Text* line = Label(box->gameObject(), "Line", "", kNoticeFontSize, true, kWhite);
    line->bestFit = true;
    line->minFontSize = 20;
    Stretch(line->gameObject(), 24);
    notice->box = box->gameObject();
    notice->text = line;
    box->gameObject()->SetActive(false);
    return notice;
}

AdvertNotice* Hud::BuildAdvertNotice(GameObject* canvas) {
    auto* obj = GameObject::Create("AdvertNotice", canvas);
    Stretch(obj);
    auto* notice = obj->AddComponent<AdvertNotice>();
    Image* box = Rounded(obj, "Box", kNoticeColour, kAdvertNoticeHeight * 0.5f);
    box->raycastTarget = false;
    Place(box->gameObject(), {0.5f, 0.0f}, {0.5f, 0.0f}, {kAdvertNoticeWidth, kAdvertNoticeHeight},
          {0, kAdvertNoticeY});
    // Lets the line fade as one piece. It starts fully transparent, so activating the box alone
    // shows nothing until alpha is raised, and it never blocks presses on the board below.
    auto* group = box->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0;
    group->blocksRaycasts = false;
    Text* line = Label(box->gameObject(), "Line", "", kAdvertNoticeFontSize, true, kWhite);
    line->bestFit = true;
    line->minFontSize = 20;
    Stretch(line->gameObject(), 24);
    notice->box = box->gameObject();
    notice->text = line;
    notice->group = group;
    box->gameObject()->SetActive(false);
    return notice;
}

// Hands the list button back through listBtn because what it opens is made later by the scene; the
// other buttons are wired here to the panel itself.
LevelsCompletePanel* Hud::BuildLevelsCompletePanel(GameObject* canvas, Button** listBtn) {
    auto* root = GameObject::Create("LevelsCompletePanel", canvas);
    Stretch(root);
    auto* panel = root->AddComponent<LevelsCompletePanel>();
    GameObject* cardObj = CardOverBackdrop(root)->gameObject();

    Text* title = Label(cardObj, "Title", "ALL LEVELS COMPLETE", kDoneTitleFontSize, true, kPraiseColour);
    SoftShadow(title);  // the praise line's look
    title->shadowColor = kPraiseShadow;
    title->outlineColor = kPraiseRim;
    title->outlineWidth = kPraiseRimWidth;
    title->bestFit = true;
    title->minFontSize = 24;
    Place(title->gameObject(), kTopCentre, kCentre, {kCardWidth - 80, kDoneTitleFontSize * 1.5f},
          {0, kDoneTitleY});
    panel->messageText = Label(cardObj, "Message", "", kDoneMessageFontSize, false, kInk);
    Place(panel->messageText->gameObject(), kTopCentre, kCentre,
          {kCardWidth - 100, kDoneMessageFontSize * 3.2f}, {0, kDoneMessageY});
    panel->levelText = Label(cardObj, "Pick", "", kPickFontSize, true, kInk);
    // The number stands between the step buttons, whose inner edges are 450 apart: each is 300
    // from the middle less half of its 150. The box is kCardWidth less 480, so it fits between
    // them as long as the card is at most 930 wide.
    Place(panel->levelText->gameObject(), kTopCentre, kCentre,
          {kCardWidth - 2 * kPickStepX + 120, kPickFontSize * 1.4f}, {0, kPickY});

    auto step = [&](const char* name, const char* sign, float x) {
        Button* b = MakeButton(cardObj, name,
                               ArtAssets::Button(Px(kPickStepSize), Px(kPickStepSize), kPickStepSize * 0.5f,
                                                 UiArt::Green(), "green"));
        Place(b->gameObject(), kTopCentre, kCentre, {kPickStepSize, kPickStepSize}, {x, kPickY});
        Text* label = Label(b->gameObject(), "Sign", sign, kPickFontSize, true, kWhite);
        SoftShadow(label);
        // Lifting the label's lower edge by 12 percent centres the sign on the raised face and not
        // on the whole button: on a height of 150 its middle moves from 75 up to 84.
        Stretch(label->gameObject())->anchorMin = {0, 0.12f};
        return b;
    };
    panel->lessBtn = step("LessButton", "-", -kPickStepX);
    panel->moreBtn = step("MoreButton", "+", kPickStepX);
    panel->playBtn = RoundButton(cardObj, "PlayButton", IconKind::Play, UiArt::Green(), "green", kPlaySize);
    Place(panel->playBtn->gameObject(), kTopCentre, kCentre, {kPlaySize, kPlaySize}, {0, kPlayY});

    Handle<LevelsCompletePanel> handle(panel);
    // Turns a panel method into a click listener. The handle and the method pointer are copied
    // into it, so it still works after this function has returned, and it does nothing once the
    // panel is gone.
    auto with = [handle](void (LevelsCompletePanel::*action)()) {
        return [handle, action] {
            if (LevelsCompletePanel* p = handle.get()) (p->*action)();
        };
    };
    panel->lessBtn->onClick.AddListener(with(&LevelsCompletePanel::_Less));
    panel->moreBtn->onClick.AddListener(with(&LevelsCompletePanel::_More));
    panel->playBtn->onClick.AddListener(with(&LevelsCompletePanel::_Play));

    // Every level with its stars, to pick from at a glance.
    Button* list = MakeButton(cardObj, "ListButton",
                              ArtAssets::Button(Px(kDoneListSize.x), Px(kDoneListSize.y),
                                                kDoneListSize.y * 0.45f, UiArt::Blue(), "blue"));
    Place(list->gameObject(), kTopCentre, kCentre, kDoneListSize, {0, kDoneListY});
    Text* listLabel = Label(list->gameObject(), "Label", "LEVEL LIST", kDoneListFontSize, true, kWhite);
    SoftShadow(listLabel);
    Stretch(listLabel->gameObject())->anchoredPosition = {0, 5};
    // A caller with no use for the button may pass null; the button is still made and shown.
    if (listBtn) *listBtn = list;
    root->SetActive(false);
    return panel;
}

Slider* Hud::BuildProgressBar(GameObject* canvas, const std::string& name, float y) {
    auto* obj = GameObject::Create(name, canvas);
    Place(obj, kCentre, kCentre, {kLoadingBarWidth, kLoadingBarHeight}, {0, y});
    auto* track = obj->AddComponent<Image>();
    track->SetTexture(ArtAssets::ProgressTrack(Px(kLoadingBarWidth), Px(kLoadingBarHeight)));
    track->raycastTarget = false;
    auto* slider = obj->AddComponent<Slider>();
    // The bar only reports progress, so the player must not be able to drag it. With no
    // transition, being switched off for input does not change how it looks either.
    slider->interactable = false;
    slider->transition = Slider::Transition::None;

    // The fill keeps its round ends while it grows: the ends are fixed margins, the middle stretches.
    auto* fillObj = GameObject::Create("Fill", obj);
    auto* fill = fillObj->AddComponent<Image>();
    fill->SetTexture(ArtAssets::ProgressFill(Px(kLoadingBarWidth), Px(kLoadingBarHeight), kLoadingFill));
    fill->type = Image::Type::Sliced;
    // Half the bar's height is the radius of its round ends, so these margins hold exactly the
    // curved parts. A bar 40 high keeps 20 at the left and right and stretches what lies between;
    // top and bottom need no margin because the height does not change.
    const float end = kLoadingBarHeight * 0.5f;
    fill->border = {end, 0, end, 0};
    fill->raycastTarget = false;
    auto* frt = Stretch(fillObj);
    // The slider needs the fill's rectangle to show its value. GameScene gives the finished slider
    // to DataManager, which uses it as its loading slider.
    slider->fillRect = frt;
    return slider;
}
