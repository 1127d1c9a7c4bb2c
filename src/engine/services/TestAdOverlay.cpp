// The test adverts' look: plain shapes and text on a canvas above the game, loud about being tests.
#include "engine/services/TestAdOverlay.h"

#include <algorithm>
#include <utility>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Time.h"

namespace {
// Builds the test adverts' widgets from boxes and labels, then shows and hides them by switching
// objects on and off. The banner and the full-screen card are built separately, each on the first
// request to show it, and kept as handles, so later calls only change text, bar width and active
// state. Each handle is tested before use, so a call made before building touches no widget.
// Update fits the parts to the canvas and then passes the frame time to onFrame; a click on the
// close button goes out through onClose, and hiding the advert is left to whoever handles it.
constexpr Color kShade{0.04f, 0.05f, 0.09f, 0.94f};
constexpr Color kCard{0.15f, 0.19f, 0.30f, 1.0f};
constexpr Color kStripe{1.0f, 0.80f, 0.16f, 1.0f};
constexpr Color kInkDark{0.10f, 0.10f, 0.12f, 1.0f};
constexpr Color kInkLight{0.96f, 0.97f, 1.0f, 1.0f};
constexpr Color kMuted{0.70f, 0.74f, 0.84f, 1.0f};
constexpr Color kBarBack{0.09f, 0.11f, 0.18f, 1.0f};
constexpr Color kBarFill{0.36f, 0.84f, 0.55f, 1.0f};
constexpr Color kCloseFace{0.92f, 0.28f, 0.30f, 1.0f};
constexpr Color kBannerFace{0.97f, 0.97f, 0.95f, 1.0f};
constexpr Vec2 kCentre{0.5f, 0.5f};
// The margin is used only when Update fits the card: at full scale it needs 1240 + 2 * 80 = 1400
// units of canvas height.
constexpr float kCardWidth = 940, kCardHeight = 1240, kCardMargin = 80;
constexpr float kBarWidth = 760, kBarHeight = 36;
constexpr float kCloseSize = 130;
// A 320 x 50 banner on a 360-wide phone, in the canvas's 1080-wide pixels.
constexpr float kBannerWidth = 960, kBannerHeight = 150;

// The anchor doubles as the pivot, so pos is the gap between matching points of parent and child.
// Anchor {1, 1} with pos {-40, -60} puts the child's top right corner 40 left of and 60 below the
// parent's.
RectTransform* Place(GameObject* obj, Vec2 anchor, Vec2 size, Vec2 pos) {
    RectTransform* rt = RectTransform::Of(obj);
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = anchor;
    rt->sizeDelta = size;
    rt->anchoredPosition = pos;
    return rt;
}

// Decoration leaves blocks false so that it takes no presses; the banner, the shade and the close
// button's face pass true.
Image* Box(GameObject* parent, const char* name, Color color, float radius, bool blocks = false) {
    auto* image = GameObject::Create(name, parent)->AddComponent<Image>();
    image->color = color;
    image->cornerRadius = radius;
    image->raycastTarget = blocks;
    return image;
}

Text* Label(GameObject* parent, const char* name, const std::string& text, float size, bool bold,
            Color color) {
    auto* t = GameObject::Create(name, parent)->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = bold;
    t->color = color;
    t->raycastTarget = false;
    return t;
}
}  // namespace

TestAdOverlay* TestAdOverlay::Create() {
    auto* obj = GameObject::Create("TestAds");
    // The banner and the full-screen shade become children of this object, so they outlive a scene
    // change with it.
    GameObject::DontDestroyOnLoad(obj);
    obj->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    return obj->AddComponent<TestAdOverlay>();
}

// Each part is made the first time it shows, so a game that never sees an advert carries none of it.
void TestAdOverlay::BuildBanner() {
    if (banner_.get()) return;
    GameObject* root = gameObject();

    // The banner: a strip at the bottom edge that takes the presses on it, as a real one does.
    Image* banner = Box(root, "TestAdBanner", kBannerFace, 12, true);
    Place(banner->gameObject(), {0.5f, 0.0f}, {kBannerWidth, kBannerHeight}, {0, 0});
    Image* tag = Box(banner->gameObject(), "Tag", kStripe, 10);
    Place(tag->gameObject(), {0.0f, 0.5f}, {230, 90}, {24, 0});
    Text* tagText = Label(tag->gameObject(), "TagText", "TEST AD", 40, true, kInkDark);
    Place(tagText->gameObject(), kCentre, {230, 90}, {0, 0});
    Text* bannerText = Label(banner->gameObject(), "Text", "Test banner 320 x 50", 44, true, kInkDark);
    Place(bannerText->gameObject(), {0.0f, 0.5f}, {660, 70}, {280, 18});
    // Kept as a handle because the ad unit differs between banners; the other banner texts are
    // fixed.
    bannerUnit_ = Label(banner->gameObject(), "AdUnit", "", 26, false, kInkDark);
    Place(bannerUnit_->gameObject(), {0.0f, 0.5f}, {660, 44}, {280, -36});
    banner_ = banner->gameObject();
    banner->gameObject()->SetActive(false);
    banner->gameObject()->SetAsFirstSibling();  // under a full-screen advert
}

void TestAdOverlay::BuildFullScreen() {
    if (fullScreen_.get()) return;
    GameObject* root = gameObject();

    // Full screen: a shade that takes every press, and the advert's card.
    Image* shade = Box(root, "TestAdScreen", kShade, 0, true);
    RectTransform* srt = RectTransform::Of(shade->gameObject());
    // Anchors in opposite corners with no extra size stretch the shade over the whole canvas,
    // whatever its shape.
    srt->anchorMin = {0, 0};
    srt->anchorMax = {1, 1};
    srt->sizeDelta = {0, 0};
    fullScreen_ = shade->gameObject();

    Image* card = Box(shade->gameObject(), "Card", kCard, 48);
    Place(card->gameObject(), kCentre, {kCardWidth, kCardHeight}, {0, 0});
    card_ = card->gameObject();
    GameObject* c = card->gameObject();

    Image* stripe = Box(c, "TestAdStripe", kStripe, 30);
    Place(stripe->gameObject(), {0.5f, 1.0f}, {560, 96}, {0, -70});
    Text* testLabel = Label(stripe->gameObject(), "TestAdLabel", "TEST AD", 58, true, kInkDark);
    Place(testLabel->gameObject(), kCentre, {560, 96}, {0, 0});

    kind_ = Label(c, "Kind", "", 44, false, kMuted);
    Place(kind_->gameObject(), {0.5f, 1.0f}, {860, 70}, {0, -230});
    title_ = Label(c, "Title", "", 76, true, kInkLight);
    Place(title_->gameObject(), {0.5f, 1.0f}, {860, 200}, {0, -320});
    Text* note = Label(c, "Note",
                       "A stand-in from the desktop test ad network. Nothing is advertised and nobody "
                       "is paid.",
                       40, false, kMuted);
    Place(note->gameObject(), kCentre, {800, 200}, {0, 60});

    countdown_ = Label(c, "Countdown", "", 64, true, kInkLight);
    Place(countdown_->gameObject(), {0.5f, 0.0f}, {860, 110}, {0, 250});
    Image* barBack = Box(c, "Bar", kBarBack, kBarHeight * 0.5f);
    Place(barBack->gameObject(), {0.5f, 0.0f}, {kBarWidth, kBarHeight}, {0, 190});
    Image* fill = Box(barBack->gameObject(), "Fill", kBarFill, kBarHeight * 0.5f);
    // Pivoted on its left edge and starting at zero width, so SetCountdown fills the bar
    // rightwards by changing sizeDelta.x alone.
    barFill_ = Place(fill->gameObject(), {0.0f, 0.5f}, {0, kBarHeight}, {0, 0});
    unit_ = Label(c, "AdUnit", "", 30, false, kMuted);
    Place(unit_->gameObject(), {0.5f, 0.0f}, {860, 60}, {0, 70});

    // A child of the shade, not of the card: it sits in the screen's corner and escapes the card's
    // scale, yet disappears with the shade.
    Image* closeFace = Box(shade->gameObject(), "Close", kCloseFace, kCloseSize * 0.5f, true);
    Place(closeFace->gameObject(), {1.0f, 1.0f}, {kCloseSize, kCloseSize}, {-40, -60});
    Text* x = Label(closeFace->gameObject(), "X", "X", 64, true, kInkLight);
    Place(x->gameObject(), kCentre, {kCloseSize, kCloseSize}, {0, 0});
    auto* button = closeFace->gameObject()->AddComponent<Button>();
    button->targetGraphic = closeFace;
    // The listener holds a handle, not a bare pointer, and looks the overlay up at each click.
    // onClose is also read then, so it may be set after the button is built.
    Handle<TestAdOverlay> self(this);
    button->onClick.AddListener([self] {
        if (TestAdOverlay* o = self.get(); o && o->onClose) o->onClose();
    });
    close_ = closeFace->gameObject();
    closeFace->gameObject()->SetActive(false);
    shade->gameObject()->SetActive(false);
}

void TestAdOverlay::ShowFullScreen(const std::string& kind, const std::string& title,
                                   const std::string& adUnit) {
    // Must come first: until the widgets are built, the handles below are empty and the texts
    // would be lost.
    BuildFullScreen();
    if (Text* t = kind_.get()) t->text = kind;
    if (Text* t = title_.get()) t->text = title;
    if (Text* t = unit_.get()) t->text = adUnit.empty() ? "" : "ad unit " + adUnit;
    // Clears what the last advert left behind before the shade turns on, so a new advert starts
    // with an empty bar and no close button.
    SetCountdown("", 0);
    SetCloseVisible(false);
    if (GameObject* o = fullScreen_.get()) o->SetActive(true);
}

void TestAdOverlay::HideFullScreen() {
    if (GameObject* o = fullScreen_.get()) o->SetActive(false);
}

void TestAdOverlay::SetCountdown(const std::string& text, float progress) {
    // Kept apart from the widget, so countdownText answers even when the card has not been built.
    countdownText_ = text;
    if (Text* t = countdown_.get()) t->text = text;
    // Progress outside 0..1 is clamped: 0.5 gives a fill 380 wide, and 1.2 stays at the full 760.
    if (RectTransform* rt = barFill_.get()) rt->sizeDelta.x = kBarWidth * std::clamp(progress, 0.0f, 1.0f);
}

void TestAdOverlay::SetCloseVisible(bool visible) {
    if (GameObject* o = close_.get()) o->SetActive(visible);
}

void TestAdOverlay::SetBannerVisible(bool visible, const std::string& adUnit) {
    // Hiding a banner that was never shown builds nothing, and hiding one that was leaves its ad
    // unit text as it stood.
    if (visible) BuildBanner();
    if (Text* t = bannerUnit_.get(); t && visible) t->text = adUnit.empty() ? "" : "ad unit " + adUnit;
    if (GameObject* o = banner_.get()) o->SetActive(visible);
}

bool TestAdOverlay::fullScreenShowing() const {
    GameObject* o = fullScreen_.get();
    return o && o->activeSelf();
}

bool TestAdOverlay::closeVisible() const {
    GameObject* o = close_.get();
    // HideFullScreen leaves the button's own active flag alone, so that flag can still be true
    // under a hidden shade; both must be checked.
    return fullScreenShowing() && o && o->activeSelf();
}

bool TestAdOverlay::bannerShowing() const {
    GameObject* o = banner_.get();
    return o && o->activeSelf();
}

const std::string& TestAdOverlay::countdownText() const {
    return countdownText_;
}

GameObject* TestAdOverlay::closeButton() const {
    return close_.get();
}

void TestAdOverlay::Update() {
    // A banner and a card keep their size against the screen's shorter side, as on a phone turned on its
    // side, rather than growing with the width of a wide window.
    const Vec2 canvas = Canvas::canvasSize();
    // Never above 1, so large canvases do not enlarge the parts.
    const float bannerScale = std::min(1.0f, std::min(canvas.x, canvas.y) / Canvas::kReferenceWidth);
    // The card must also fit by height. With a reference width of 1080, a canvas 1080 x 700 gives
    // a banner scale of about 0.65 but a card scale of 700 / 1400 = 0.5: the card is 620 high with
    // 40 free above and below.
    const float cardScale = std::min(bannerScale, canvas.y / (kCardHeight + 2 * kCardMargin));
    const std::pair<GameObject*, float> scaled[] = {
        {banner_.get(), bannerScale}, {card_.get(), cardScale}, {close_.get(), bannerScale}};
    // Parts not built yet are null and skipped, and the scale is written only when it differs.
    for (const auto& [o, scale] : scaled)
        if (o && o->transform().localScale().x != scale) o->transform().SetLocalScale({scale, scale, 1});
    // Runs each frame even with no advert up. A part first built inside this call gets its scale
    // at the next Update.
    if (onFrame) onFrame(Time::unscaledDeltaTime);
}
