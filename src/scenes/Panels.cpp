// Shop, settings, unlock and thank-you panels: a dim backdrop that takes every press, a card scaled to
// stay whole on short screens, and the game's components wired the way a designer would.
#include "scenes/Panels.h"

#include <algorithm>
#include <vector>

#include "art/Backgrounds.h"
#include "audio/Vibration.h"
#include "core/Version.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/GridLayoutGroup.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"
#include "engine/services/Services.h"
#include "scenes/ArtAssets.h"
#include "scenes/Design.h"
#include "scenes/EnableHook.h"
#include "scenes/Hud.h"
#include "scenes/PanelDesign.h"
#include "scenes/TubeStyles.h"
#include "shop/BGUI.h"
#include "shop/LockUI.h"
#include "shop/NotifiAds.h"
#include "shop/Shop.h"
#include "shop/TubeUI.h"
#include "shop/UnlockItemPanel.h"
#include "ui/AdsEffect.h"
#include "ui/ClosePanel.h"
#include "ui/RotatingUI.h"
#include "ui/SettingToggle.h"
#include "ui/Settings.h"
#include "ui/ThanksPanel.h"
#include "ui/UIAppear.h"

using namespace Design;

namespace {
// Anchors and pivots as fractions of a rectangle, y up, so {0.5, 1} is the middle of the top edge.
// In most Hud::Place calls here the first one picks a point of the parent and the second the point
// of the child that is put there.
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTopCentre{0.5f, 1.0f};
constexpr Vec2 kBottomCentre{0.5f, 0.0f};
constexpr Vec2 kTopRight{1.0f, 1.0f};
constexpr Vec2 kLeftMiddle{0.0f, 0.5f};
constexpr Vec2 kRightMiddle{1.0f, 0.5f};

// Rounds to the nearest whole pixel by adding a half and cutting the fraction, which holds for
// sizes of zero and up: 43.6 becomes 44.1, then 44. Negative values would round wrongly.
int Px(float v) {
    return static_cast<int>(v + 0.5f);
}

// Spinning rays behind a popup's picture, made the first time the popup shows (not with the scene).
Image* Rays(GameObject* root, GameObject* card, float size, float y) {
    // The image starts without a texture, and that empty texture doubles as the "not made yet"
    // mark: the hook draws the rays on the first showing and skips them on later ones.
    Image* rays = Hud::Picture(card, "Rays", nullptr);
    Hud::Place(rays->gameObject(), kTopCentre, kCentre, {size, size}, {0, y});
    rays->gameObject()->AddComponent<RotatingUI>();
    // The hook sits on the panel's root, the object that is switched on to show the panel. It
    // captures a Handle and the size by value, because it runs long after this function has
    // returned.
    root->AddComponent<EnableHook>()->onEnable = [h = Handle<Image>(rays), size] {
        if (Image* r = h.get(); r && !r->sprite.texture) r->SetTexture(ArtAssets::Rays(Px(size), kRayColour));
    };
    return rays;
}

// Pressing a panel's close button (or its backdrop) runs its fading exit.
void CloseOnClick(Button* button, ClosePanel* closer) {
    // The listener holds a Handle and tests it on every press, so a press after the ClosePanel is
    // gone does nothing instead of following a dangling pointer.
    button->onClick.AddListener([h = Handle<ClosePanel>(closer)] {
        if (ClosePanel* c = h.get()) c->_close();
    });
}

// What a panel builder works with: children go under `card`, so they shrink with it, while
// panel-wide components go on `root`, which also holds the backdrop and is what gets shown and
// hidden.
struct Card {
    GameObject* root = nullptr;
    GameObject* card = nullptr;
    ClosePanel* closer = nullptr;
};

// Backdrop, card and close animation; the card shrinks to fit a short canvas.
Card MakeCard(GameObject* canvas, const std::string& name, float w, float h, float canvasHeight,
              bool closeButton) {
    // The backdrop is created before the card so that the card is drawn over it. A caller that
    // passes false for closeButton gets a panel with no way out yet and must wire its own button
    // to `closer`, as the unlock and thank-you panels do with their Ok button.
    Card c;
    c.root = GameObject::Create(name, canvas);
    Hud::Stretch(c.root);
    auto* backdrop = GameObject::Create("Backdrop", c.root);
    Hud::Stretch(backdrop, -4);
    backdrop->AddComponent<Image>()->color = kBackdrop;
    // Drawn sliced from one small picture: cards of any size cost nothing to make.
    float border = 0;
    // SlicedPanel reports the slice width through `border`, so this call has to come before
    // face->border is filled in; until then the value is 0.
    Image* face = Hud::Picture(c.root, "Card", ArtAssets::SlicedPanel(kCardRadius, border));
    face->preserveAspect = false;
    face->type = Image::Type::Sliced;
    face->border = {border, border, border, border};
    // The card takes presses itself, so a press between its buttons lands on the card and not on
    // what lies behind it.
    face->raycastTarget = true;
    c.card = face->gameObject();
    // Centred in the room above the advert banner.
    Hud::Place(c.card, kCentre, kCentre, {w, h}, {0, kBottomBannerHeight * 0.5f});
    // The scale is applied to the card alone. The backdrop is its sibling and still covers the
    // whole canvas, and everything placed on the card can use unscaled design values.
    const float fit = Panels::FitScale(h, canvasHeight);
    c.card->transform().SetLocalScale({fit, fit, 1});
    c.closer = Panels::Animate(c.root);
    if (closeButton) {
        Button* close =
            Hud::RoundButton(c.card, "Close", IconKind::Close, UiArt::Orange(), "orange", kCloseButtonSize);
        // Half the button plus the inset puts the centre 55 + 18 = 73 in from the top and right
        // edges, which leaves 18 between the button's rim and each edge.
        Hud::Place(close->gameObject(), kTopRight, kCentre, {kCloseButtonSize, kCloseButtonSize},
                   {-kCloseButtonSize * 0.5f - kCloseInset, -kCloseButtonSize * 0.5f - kCloseInset});
        CloseOnClick(close, c.closer);
    }
    // Hidden last, so each builder that calls this goes on adding its components and children to
    // an inactive root, and they are in place before the panel is first shown.
    c.root->SetActive(false);
    return c;
}

// The title's box gives up one close-button width on both sides, not just the right one, so the
// text stays centred: a 960 card leaves 960 - 2 * 110 = 740. Best fit without wrapping shrinks a
// longer title to one line.
Text* Title(GameObject* card, const std::string& text, float cardWidth) {
    Text* t = Hud::Label(card, "Title", text, kPanelTitleSize, true, kInk);
    Hud::Place(t->gameObject(), kTopCentre, kCentre,
               {cardWidth - 2 * kCloseButtonSize, kPanelTitleSize * 1.4f}, {0, kPanelTitleY});
    t->bestFit = true;
    t->wrap = false;
    return t;
}

// A tab: a grey pill, with the blue one shown over it while the tab is open.
Toggle* MakeTab(GameObject* card, const std::string& name, const std::string& label, float x,
                ToggleGroup* group) {
    // The grey picture is the tab itself: it takes the press and carries the Toggle. The blue one
    // is its child, handed over as the toggle's graphic, and the label is added after both so that
    // it is drawn over either. A radius of half the height, 56 of 112, makes the ends round.
    const int w = Px(kShopTabSize.x), h = Px(kShopTabSize.y);
    Image* off = Hud::Picture(card, name, ArtAssets::Button(w, h, h * 0.5f, UiArt::Grey(), "grey"));
    off->preserveAspect = false;
    off->raycastTarget = true;
    Hud::Place(off->gameObject(), kTopCentre, kCentre, kShopTabSize, {x, kShopTabY});
    Image* on =
        Hud::Picture(off->gameObject(), "Open", ArtAssets::Button(w, h, h * 0.5f, UiArt::Blue(), "blue"));
    on->preserveAspect = false;
    Hud::Stretch(on->gameObject());
    auto* toggle = off->gameObject()->AddComponent<Toggle>();
    toggle->targetGraphic = off;
    toggle->graphic = on;
    toggle->SetGroup(group);
    Hud::AddClick(off->gameObject());
    Text* t = Hud::Label(off->gameObject(), "Label", label, kShopTabFontSize, true, kWhite);
    Hud::SoftShadow(t);
    t->bestFit = true;
    t->wrap = false;
    auto* trt = Hud::Stretch(t->gameObject(), 10);
    // Moves the label up by 4 after Stretch has laid it out; set before that call, the offset
    // could be overwritten.
    trt->anchoredPosition = {0, 4};
    return toggle;
}

// Builds one shop tile for either tab. Tile must offer selectedObj, lockUI and _Click(). Children
// are drawn in the order they are created, so ring, face, picture, name and lock have to stay in
// this order.
template <class Tile>
Tile* MakeTile(GameObject* grid, const std::string& name, const std::string& objectID,
               const std::shared_ptr<Texture>& icon, float iconHeight) {
    auto* obj = GameObject::Create(name, grid);
    Hud::Place(obj, kTopCentre, kCentre, kShopCellSize, {0, 0});
    auto* tile = obj->AddComponent<Tile>();

    // The ring reaches 9 beyond the tile on each side and lies under the face, so just its rim
    // shows. Its corner radius grows by the same 9, to 43, which keeps the rim evenly wide around
    // the corners.
    Image* ring = Hud::Rounded(obj, "Selected", kSelectedRing, kShopTileRadius + kShopRingWidth);
    Hud::Stretch(ring->gameObject(), -kShopRingWidth);
    tile->selectedObj = ring->gameObject();
    ring->gameObject()->SetActive(false);

    Image* face = Hud::Rounded(obj, "Face", kTileFace, kShopTileRadius);
    face->raycastTarget = true;
    Hud::Stretch(face->gameObject());

    // BuildShop looks this child up by the name "Icon" to fill in the tube pictures later, so the
    // name must not change on one side alone. The picture ends 14 + 254 = 268 below the tile's
    // top, exactly where the lock's cover ends.
    Image* picture = Hud::Picture(obj, "Icon", icon);
    Hud::Place(picture->gameObject(), kTopCentre, kTopCentre, {kShopCellSize.x - 40, iconHeight},
               {0, -kShopIconTop});

    Text* label = Hud::Label(obj, "Name", name, kShopNameFontSize, true, kInk);
    label->bestFit = true;
    label->wrap = false;
    Hud::Place(label->gameObject(), kBottomCentre, kCentre, {kShopCellSize.x - 20, kShopNameFontSize * 1.4f},
               {0, kShopNameY});

    // The lock covers the picture, not the name, which stays readable on the tile's face.
    auto* lockObj = GameObject::Create("Lock", obj);
    auto* lockRt = Hud::Stretch(lockObj);
    // Shortening the stretched lock by 62 and lifting it by half of that, 31, trims the bottom
    // alone: in a 330 tile it is 268 tall and its top stays on the tile's top.
    lockRt->sizeDelta = {0, -kShopLockNameStrip};
    lockRt->anchoredPosition = {0, kShopLockNameStrip * 0.5f};
    Image* cover = lockObj->AddComponent<Image>();
    cover->color = kLockCover;
    cover->cornerRadius = kShopTileRadius;
    // The cover and the chip let presses through to the face below, so a locked tile can still be
    // clicked.
    cover->raycastTarget = false;
    Image* chip = Hud::Rounded(lockObj, "PadlockChip", kLockChip, kShopLockChip * 0.5f);
    chip->raycastTarget = false;
    // Half the chip plus 8 puts its centre 36 + 8 = 44 in from the corner, a gap of 8 on both
    // edges.
    Hud::Place(chip->gameObject(), kTopRight, kCentre, {kShopLockChip, kShopLockChip},
               {-kShopLockChip * 0.5f - 8, -kShopLockChip * 0.5f - 8});
    Image* glyph = Hud::Picture(chip->gameObject(), "Padlock",
                                ArtAssets::Glyph(IconKind::Lock, Px(kShopLockGlyph), kWhite));
    Hud::Place(glyph->gameObject(), kCentre, kCentre, {kShopLockGlyph, kShopLockGlyph}, {0, 0});
    auto* lock = obj->AddComponent<LockUI>();
    lock->objectID = objectID;
    lock->lockObj = lockObj;
    tile->lockUI = lock;

    auto* button = obj->AddComponent<Button>();
    button->targetGraphic = face;
    Hud::AddClick(obj);
    // Both kinds of tile are pressed the same way: the click goes to the tile's own _Click(),
    // locked or not, and the tile decides what follows.
    button->onClick.AddListener([h = Handle<Tile>(tile)] {
        if (Tile* t = h.get()) t->_Click();
    });
    return tile;
}

// Spans the card's width and hangs from its top edge. Three rows take 3 * 330 + 2 * 22 = 1034, so
// the grid ends 1334 below the top of the 1640 card, while the bottom buttons begin at 1382. Three
// columns by three rows hold nine tiles; a fourth row would run into the buttons.
GameObject* MakeGrid(GameObject* card, const std::string& name) {
    auto* grid = GameObject::Create(name, card);
    auto* rt = RectTransform::Of(grid);
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = kTopCentre;
    // With the anchors spread from 0 to 1 across, a width of 0 here means exactly as wide as the
    // card; the height is an absolute size because both vertical anchors are 1.
    rt->sizeDelta = {0, 3 * kShopCellSize.y + 2 * kShopCellSpacing.y};
    rt->anchoredPosition = {0, -kShopGridTop};
    auto* layout = grid->AddComponent<GridLayoutGroup>();
    layout->cellSize = kShopCellSize;
    layout->spacing = kShopCellSpacing;
    layout->columns = kShopColumns;
    return grid;
}

// A wide button with a picture and a number on it; returns the button and its text.
Button* MakeWideButton(GameObject* card, const std::string& name, const ButtonColors& colors,
                       const std::string& colorName, float x, const std::shared_ptr<Texture>& icon,
                       Text*& text) {
    const int w = Px(kShopBuyButtonSize.x), h = Px(kShopBuyButtonSize.y);
    Button* b = Hud::MakeButton(card, name, ArtAssets::Button(w, h, h * 0.4f, colors, colorName));
    Hud::Place(b->gameObject(), kBottomCentre, kCentre, kShopBuyButtonSize, {x, kShopBottomRowY});
    Image* pic = Hud::Picture(b->gameObject(), "Icon", icon);
    // The icon covers 34 to 98 from the button's left edge. The text below is anchored from 0.32
    // to 0.94 of the 360 width, about 115 to 338, so the two do not overlap.
    Hud::Place(pic->gameObject(), kLeftMiddle, kCentre, {kShopBuyIconSize, kShopBuyIconSize},
               {kShopBuyIconSize * 0.5f + 34, 6});
    text = Hud::Label(b->gameObject(), "Text", "", kShopBuyFontSize, true, kWhite);
    text->bestFit = true;
    text->wrap = false;
    Hud::SoftShadow(text);
    auto* trt = Hud::Stretch(text->gameObject());
    trt->anchorMin = {0.32f, 0.12f};
    trt->anchorMax = {0.94f, 1.0f};
    return b;
}

// Icon, name and text are built empty and handed to the UnlockItemPanel component by pointer,
// since the same panel serves every item. The Ok button is the exit wired here, as the card is
// made without a close button.
UnlockItemPanel* BuildUnlockPanel(GameObject* canvas, float canvasHeight) {
    Card c = MakeCard(canvas, "UnlockItemPanel", kPopupCardWidth, kPopupCardHeight, canvasHeight, false);
    auto* panel = c.root->AddComponent<UnlockItemPanel>();
    panel->appearClip = ArtAssets::Effect("unlock");
    Rays(c.root, c.card, kPopupRaysSize, kPopupIconY);
    Image* icon = Hud::Picture(c.card, "Icon", nullptr);
    Hud::Place(icon->gameObject(), kTopCentre, kCentre, {100, 100}, {0, kPopupIconY});
    panel->iconImage = icon;
    Text* name = Hud::Label(c.card, "ItemName", "", kPopupNameFontSize, true, kTitleInk);
    name->bestFit = true;
    name->wrap = false;
    Hud::Place(name->gameObject(), kTopCentre, kCentre, {kPopupTextSize.x, kPopupNameFontSize * 1.4f},
               {0, kPopupNameY});
    panel->nameText = name;
    Text* text = Hud::Label(c.card, "Content", "", kPopupTextFontSize, true, kInk);
    Hud::Place(text->gameObject(), kTopCentre, kCentre, kPopupTextSize, {0, kPopupTextY});
    text->bestFit = true;
    // Best fit may shrink the text to stay inside its 680 by 170 box, but not below size 24.
    text->minFontSize = 24;
    panel->contentText = text;
    Button* ok = Hud::RoundButton(c.card, "Ok", IconKind::Check, UiArt::Green(), "green", kPopupButtonSize.y);
    Hud::Place(ok->gameObject(), kBottomCentre, kCentre, {kPopupButtonSize.y, kPopupButtonSize.y},
               {0, kPopupButtonY});
    CloseOnClick(ok, c.closer);
    return panel;
}

// Returns the root rather than a component, because the shop stores this panel as a plain
// GameObject. The amount is written once, here, from Shop::kFreeDrops, so the constant and the
// text cannot differ.
GameObject* BuildThanksPanel(GameObject* canvas, float canvasHeight) {
    Card c = MakeCard(canvas, "ThanksPanel", kPopupCardWidth, kPopupCardHeight * 0.8f, canvasHeight, false);
    c.root->AddComponent<ThanksPanel>()->appearClip = ArtAssets::Effect("x4Bonus");
    Title(c.card, "THANK YOU!", kPopupCardWidth);
    // Taken from the full popup height, not from this card's 0.8 of it: 1120 * 0.36 is about 403
    // below the top of an 896 card. Rays, drop and amount share it so they stay on one line.
    const float midY = -kPopupCardHeight * 0.36f;
    Rays(c.root, c.card, kPopupRaysSize * 0.8f, midY);
    Image* drop = Hud::Picture(c.card, "Drop", ArtAssets::WaterDrop(140));
    Hud::Place(drop->gameObject(), kTopCentre, kCentre, {140, 140}, {-110, midY});
    Text* amount = Hud::Label(c.card, "Amount", "+" + std::to_string(Shop::kFreeDrops), kThanksAmountFontSize,
                              true, kInk, TextAnchor::MiddleLeft);
    // The drop, 140 wide and centred at -110, ends at -40. The amount's pivot is its left edge, so
    // it begins at -20 and leaves a gap of 20 however many digits it has.
    Hud::Place(amount->gameObject(), kTopCentre, kLeftMiddle, {360, 150}, {-20, midY});
    Button* ok = Hud::RoundButton(c.card, "Ok", IconKind::Check, UiArt::Green(), "green", kPopupButtonSize.y);
    Hud::Place(ok->gameObject(), kBottomCentre, kCentre, {kPopupButtonSize.y, kPopupButtonSize.y},
               {0, kPopupButtonY});
    CloseOnClick(ok, c.closer);
    return c.root;
}
}  // namespace

// ---- shared ----------------------------------------------------------------------------------

ClosePanel* Panels::Animate(GameObject* root) {
    // An existing CanvasGroup is reused so that exit and entrance work on the same one. ClosePanel
    // and UIAppear are added without such a check, so call this once per root; MakeCard already
    // does it for its panels.
    auto* group = root->GetComponent<CanvasGroup>();
    if (!group) group = root->AddComponent<CanvasGroup>();
    // The exit first: shown again it makes the panel opaque, then the entrance fades it in.
    auto* closer = root->AddComponent<ClosePanel>();
    closer->canvasGroups = {group};
    root->AddComponent<UIAppear>();
    return closer;
}

Panels::Card Panels::MakeCard(GameObject* canvas, const std::string& name, float w, float h,
                              float canvasHeight, bool closeButton) {
    // The leading :: picks the file's own helper. Without it the name would mean this member,
    // which would call itself without end, and Card would be Panels::Card. The braces below fill
    // that struct by position.
    const ::Card c = ::MakeCard(canvas, name, w, h, canvasHeight, closeButton);
    return {c.root, c.card, c.closer};
}

Text* Panels::Title(GameObject* card, const std::string& text, float cardWidth) {
    // Needs the :: for the same reason as MakeCard: a plain Title would call this function again.
    return ::Title(card, text, cardWidth);
}

// The room is what remains of the canvas after the banner and a margin at the top and bottom. A
// card that fits keeps scale 1 and is not enlarged; a 1640 card in a room of 1312 gets 0.8. Below
// 0.3 the scale stops falling, so on an extremely short canvas the card may still overflow.
float Panels::FitScale(float cardHeight, float canvasHeight) {
    const float room = canvasHeight - kBottomBannerHeight - 2 * kEdgeMargin;
    return cardHeight <= room ? 1.0f : std::max(0.3f, room / cardHeight);
}

// ---- shop ------------------------------------------------------------------------------------

Panels::ShopParts Panels::BuildShop(GameObject* canvas, GameObject* popupCanvas, float canvasHeight) {
    ShopParts parts;
    ArtAssets::PrepareShopPictures();
    Card c = MakeCard(canvas, "ShopPanel", kShopCardWidth, kShopCardHeight, canvasHeight, true);
    parts.root = c.root;
    Shop* shop = c.root->AddComponent<Shop>();
    parts.shop = shop;
    Title(c.card, "SHOP", kShopCardWidth);

    auto* groupObj = GameObject::Create("Tabs", c.card);
    auto* group = groupObj->AddComponent<ToggleGroup>();
    const float tabX = (kShopTabSize.x + kShopTabGap) * 0.5f;
    parts.tubeTab = MakeTab(c.card, "TubeTab", "TUBES", -tabX, group);
    parts.bgTab = MakeTab(c.card, "BackgroundTab", "BACKGROUNDS", tabX, group);
    // Set before wireTab runs, and without raising an event: nothing is wired yet, and wireTab
    // reads isOn to choose which badge starts hidden. It must agree with the grids, where the tube
    // grid stays active and the background grid is switched off.
    parts.tubeTab->SetIsOnWithoutNotify(true);

    GameObject* tubeGrid = MakeGrid(c.card, "TubeGrid");
    // The index ties a style's name, its stored key, its place in shop->tubeUIs and later its
    // preview together, so the lists must keep the same order. The loop ends with the shorter
    // list: a style without a key gets no tile.
    for (int i = 0; i < TubeStyles::Count() && i < static_cast<int>(std::size(kTubeObjectIDs)); ++i) {
        auto* tile =
            MakeTile<TubeUI>(tubeGrid, TubeStyles::Name(i), kTubeObjectIDs[i], nullptr, kShopIconHeight);
        shop->tubeUIs.push_back(tile);
    }
    GameObject* bgGrid = MakeGrid(c.card, "BackgroundGrid");
    const std::vector<Sprite>& backgrounds = ArtAssets::Backgrounds();
    // Same pairing by index as the tubes. These tiles get their small picture right away, since
    // the background textures are at hand; the sprite in iconSpr is left for the hook below.
    for (int i = 0; i < static_cast<int>(backgrounds.size()) && i < static_cast<int>(std::size(kBgObjectIDs));
         ++i) {
        auto* tile = MakeTile<BGUI>(bgGrid, Backgrounds::Name(i), kBgObjectIDs[i], backgrounds[i].texture,
                                    kShopIconHeight);
        shop->BGUIs.push_back(tile);
    }
    bgGrid->SetActive(false);

    // The tube pictures and the enlarged backgrounds are made the first time the shop opens.
    std::vector<std::pair<Handle<TubeUI>, Handle<Image>>> lazyTiles;
    // Pairs each tube tile with the image it shows, in list order, so that position i is still the
    // style's index when the hook asks for its preview.
    for (TubeUI* t : shop->tubeUIs)
        lazyTiles.emplace_back(t, t->gameObject()->FindChild("Icon")->GetComponent<Image>());
    std::vector<Handle<BGUI>> bgTiles(shop->BGUIs.begin(), shop->BGUIs.end());
    // The lists are copied into the hook, because the local ones end with this function. It runs
    // on every opening, but a tile whose iconSpr already has a texture is skipped, so the cost
    // falls on the first one.
    c.root->AddComponent<EnableHook>()->onEnable = [lazyTiles, bgTiles] {
        for (size_t i = 0; i < lazyTiles.size(); ++i) {
            TubeUI* tile = lazyTiles[i].first.get();
            if (!tile || tile->iconSpr.texture) continue;
            tile->iconSpr = ArtAssets::SpriteOf(ArtAssets::TubePreview(static_cast<int>(i)));
            // The tube's tile shows the same texture that is kept in iconSpr. The background tiles
            // below keep the picture they were built with and receive just the larger sprite.
            if (Image* icon = lazyTiles[i].second.get()) icon->SetTexture(tile->iconSpr.texture);
        }
        for (size_t i = 0; i < bgTiles.size(); ++i)
            if (BGUI* tile = bgTiles[i].get(); tile && !tile->iconSpr.texture)
                tile->iconSpr = ArtAssets::SpriteOf(ArtAssets::BackgroundPreview(static_cast<int>(i)));
    };

    // MakeWideButton returns the button and sets this pointer through its reference parameter, so
    // it can be stored in the shop only after the call.
    Text* priceText = nullptr;
    shop->rndBtn = MakeWideButton(c.card, "RandomButton", UiArt::Green(), "green", -kShopBuyButtonX,
                                  ArtAssets::WaterDrop(Px(kShopBuyIconSize)), priceText);
    shop->rndText = priceText;
    Text* adsText = nullptr;
    shop->rewardBtn =
        MakeWideButton(c.card, "FreeDropsButton", UiArt::Orange(), "orange", kShopBuyButtonX,
                       // A video's mark where a video plays for the drops; the drop itself where none does.
                       Services::adNetwork().rewardsPlayVideos()
                           ? ArtAssets::Badge(IconKind::Video, Px(kShopBuyIconSize), kVideoBadge)
                           : ArtAssets::WaterDrop(Px(kShopBuyIconSize)),
                       adsText);
    shop->adsText = adsText;
    Text* nextFree = Hud::Label(c.card, "NextFreeDrops", "", kShopNextFreeFontSize, true, kTabOffInk);
    nextFree->bestFit = true;
    nextFree->wrap = false;
    // Centred under the free-drops button, at the same x of 200. That button ends 190 - 68 = 122
    // above the card's bottom, and this line's box reaches up to about 108, so they do not touch.
    Hud::Place(nextFree->gameObject(), kBottomCentre, kCentre,
               {kShopBuyButtonSize.x + 80, kShopNextFreeFontSize * 1.4f}, {kShopBuyButtonX, kShopNextFreeY});
    shop->nextFreeText = nextFree;
    shop->adsEffect = shop->rewardBtn->gameObject()->AddComponent<AdsEffect>();
    Handle<Shop> sh(shop);
    shop->rndBtn->onClick.AddListener([sh] {
        if (Shop* s = sh.get()) s->_Random();
    });
    shop->rewardBtn->onClick.AddListener([sh] {
        if (Shop* s = sh.get()) s->_WatchWaterDropAds();
    });

    // Tabs: each shows its grid and tells the shop; each wears a badge for its own kind.
    Handle<GameObject> tubeGridH(tubeGrid), bgGridH(bgGrid);
    // The helper itself may capture by reference, as it is used within this function alone. The
    // listeners it adds live on with the tabs, so they copy their handles and the flag.
    auto wireTab = [&](Toggle* tab, Handle<GameObject> grid, bool tubes) {
        Handle<Toggle> th(tab);
        // Runs for both changes of a tab, on and off: the one being closed hides its grid and the
        // one being opened shows it. The shop method is called either way and gets the toggle,
        // from which the state can be read.
        tab->onValueChanged.AddListener([sh, th, grid, tubes](bool on) {
            if (GameObject* g = grid.get()) g->SetActive(on);
            Shop* s = sh.get();
            Toggle* t = th.get();
            if (!s || !t) return;
            if (tubes)
                s->_OpenTubeShop(t);
            else
                s->_OpenBGShop(t);
        });
        auto* badgeObj = GameObject::Create("Badge", tab->gameObject());
        Hud::Place(badgeObj, kTopRight, kCentre, {kShopBadgeSize, kShopBadgeSize},
                   {-kShopBadgeSize * 0.4f, -10});
        // The dot is a child of its own, given to NotifiAds as notifiObj, so it can be hidden
        // without switching off the object that carries the component.
        auto* dot = GameObject::Create("Dot", badgeObj);
        Hud::Stretch(dot);
        auto* dotImage = dot->AddComponent<Image>();
        dotImage->color = kCountBadge;
        dotImage->cornerRadius = kShopBadgeSize * 0.5f;
        dotImage->raycastTarget = false;
        auto* badge = badgeObj->AddComponent<NotifiAds>();
        badge->shop = shop;
        badge->notifiObj = dot;
        // Each badge watches one thing: on the tube tab notifiTube is true and notifiBg false, on
        // the background tab the reverse, and the advert flag is off on both.
        badge->notifiAds = false;
        badge->notifiTube = tubes;
        badge->notifiBg = !tubes;
        Handle<NotifiAds> bh(badge);
        tab->onValueChanged.AddListener([bh, th](bool) {
            if (NotifiAds* b = bh.get()) b->_SetActive(th.get());
        });
        // The starting state is set by hand because no change event was raised for it: the tube
        // tab starts open, so its badge is hidden, and the background tab's badge is active.
        badgeObj->SetActive(!tab->isOn());
    };
    wireTab(parts.tubeTab, tubeGridH, true);
    wireTab(parts.bgTab, bgGridH, false);

    // Both popups go on the separate popup canvas so that they appear over the shop, which stays
    // open below them.
    shop->unlockItemPanel = BuildUnlockPanel(popupCanvas, canvasHeight);
    shop->thanksPanel = BuildThanksPanel(popupCanvas, canvasHeight);
    return parts;
}

// ---- settings --------------------------------------------------------------------------------

GameObject* Panels::BuildSettings(GameObject* canvas, float canvasHeight) {
    // A browser that cannot buzz gets no vibration switch, and the card is one row shorter.
    const bool vibration = Vibration::SwitchShown();
    // Losing a row takes its 170 off the card, 1130 to 960, so the gap between the last row and
    // the version line is the same with four rows as with five.
    const float cardHeight = kSettingsCardHeight - (vibration ? 0 : kSettingsRowStep);
    Card c = MakeCard(canvas, "SettingsPanel", kSettingsCardWidth, cardHeight, canvasHeight, true);
    c.root->AddComponent<Settings>();
    Title(c.card, "SETTINGS", kSettingsCardWidth);
    struct Row {
        const char* label;
        IconKind icon;
        ESetting setting;
    };
    // The order here is the order on the card. Each label also names its row object, as in
    // "MusicRow".
    const Row rows[] = {{"Music", IconKind::Music, ESetting::music},
                        {"Effects", IconKind::Sound, ESetting::sfx},
                        {"Vibration", IconKind::Vibration, ESetting::vibration},
                        {"Symbols", IconKind::Symbols, ESetting::symbols},
                        {"Fast pours", IconKind::Fast, ESetting::fastPours}};
    float y = kSettingsFirstRowY;
    for (const Row& r : rows) {
        // Skipped before y moves on, so the rows that follow close up and leave no gap.
        if (r.setting == ESetting::vibration && !vibration) continue;
        auto* rowObj = GameObject::Create(std::string(r.label) + "Row", c.card);
        auto* rt = RectTransform::Of(rowObj);
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = kCentre;
        // The row spans the card less 70 on each side, 720 wide on the 860 card, and is 150 tall,
        // which leaves 20 between rows that are 170 apart.
        rt->sizeDelta = {-2 * kSettingsRowInset, kSettingsRowStep - 20};
        rt->anchoredPosition = {0, y};
        Image* icon = Hud::Picture(
            rowObj, "Icon", ArtAssets::IconButton(r.icon, Px(kSettingsIconSize), UiArt::Blue(), "blue"));
        Hud::Place(icon->gameObject(), kLeftMiddle, kLeftMiddle, {kSettingsIconSize, kSettingsIconSize},
                   {0, 0});
        Text* label =
            Hud::Label(rowObj, "Label", r.label, kSettingsLabelFontSize, true, kInk, TextAnchor::MiddleLeft);
        Hud::Place(label->gameObject(), kLeftMiddle, kLeftMiddle, {330, kSettingsRowStep - 30},
                   {kSettingsIconSize + 30, 0});

        // Built like a shop tab: the off picture takes the press and carries the Toggle, and the
        // on picture over it is the toggle's graphic.
        Image* off =
            Hud::Picture(rowObj, "Switch", ArtAssets::Switch(Px(kSwitchSize.x), Px(kSwitchSize.y), false));
        off->preserveAspect = false;
        off->raycastTarget = true;
        Hud::Place(off->gameObject(), kRightMiddle, kRightMiddle, kSwitchSize, {0, 0});
        Image* on = Hud::Picture(off->gameObject(), "On",
                                 ArtAssets::Switch(Px(kSwitchSize.x), Px(kSwitchSize.y), true));
        on->preserveAspect = false;
        Hud::Stretch(on->gameObject());
        auto* toggle = off->gameObject()->AddComponent<Toggle>();
        toggle->targetGraphic = off;
        toggle->graphic = on;
        // The switch shows its state by the picture laid over it, so it uses no further
        // transition.
        toggle->transition = Selectable::Transition::None;
        Text* status = Hud::Label(rowObj, "Status", "", kSettingsStatusFontSize, true, kTabOffInk,
                                  TextAnchor::MiddleRight);
        // Its right edge lies 170 + 20 = 190 in from the row's right end, a gap of 20 before the
        // switch, and the text is aligned towards the switch.
        Hud::Place(status->gameObject(), kRightMiddle, kRightMiddle, {120, kSettingsRowStep - 40},
                   {-kSwitchSize.x - 20, 0});
        auto* setting = off->gameObject()->AddComponent<SettingToggle>();
        // Setting and status text are assigned while the panel is still hidden, so the component
        // has both before the card is first shown.
        setting->eSetting = r.setting;
        setting->statusText = status;
        // The new value is not passed on: _valueChanged() takes no argument, so SettingToggle has
        // to find the state by itself.
        toggle->onValueChanged.AddListener([h = Handle<SettingToggle>(setting)](bool) {
            if (SettingToggle* s = h.get()) s->_valueChanged();
        });
        Hud::AddClick(off->gameObject());
        y -= kSettingsRowStep;
    }
    Text* version = Hud::Label(c.card, "Version", std::string("Version ") + kGameVersion,
                               kSettingsVersionFontSize, false, kTabOffInk);
    // Anchored to the bottom edge while the rows hang from the top, so it keeps its place when the
    // card is a row shorter.
    Hud::Place(version->gameObject(), kBottomCentre, kCentre,
               {kSettingsCardWidth - 2 * kSettingsRowInset, kSettingsVersionFontSize * 1.4f},
               {0, kSettingsVersionY});
    return c.root;
}
