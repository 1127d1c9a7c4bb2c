// The promotion's screens. Every video sits in a frame with a close button; tapping a video, the banner
// or the icon is the promotion click (the promoted game's store page).
#include "scenes/PromotionScreens.h"

#include <algorithm>

#include "art/UiArt.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/VideoPlayer.h"
#include "scenes/Design.h"
#include "scenes/Hud.h"
#include "scenes/Panels.h"
#include "scenes/VideoPanelReveal.h"
#include "services/promotion/CrossPromotionManager.h"

using namespace Design;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kBottomCentre{0.5f, 0.0f};
constexpr Vec2 kBottomRight{1.0f, 0.0f};
constexpr Vec2 kTopRight{1.0f, 1.0f};
constexpr Color kVideoBack = Color::RGB8(20, 26, 44);

// Calls `action` on the scene's manager, if it is still there.
template <class Action>
auto OnManager(Handle<CrossPromotionManager> manager, Action action) {
    return [manager, action] {
        if (CrossPromotionManager* m = manager.get()) action(*m);
    };
}

// A dark frame holding a video player (the frame is the player's panel) and a close button on its
// corner. Returns the player; its panel is the frame's parent object `panel`.
VideoPlayer* VideoFrame(GameObject* panel, Handle<CrossPromotionManager> manager, Vec2 size, bool withSound) {
    auto* playerObj = GameObject::Create("VideoPlayer", panel);
    Hud::Place(playerObj, kCentre, kCentre, size, {0, 0});
    auto* back = playerObj->AddComponent<Image>();
    back->color = kPanelFace;
    back->cornerRadius = 28;
    auto* inside = GameObject::Create("Inside", playerObj);
    Hud::Stretch(inside, PromotionScreens::kFrameRim);
    auto* dark = inside->AddComponent<Image>();
    dark->color = kVideoBack;
    dark->cornerRadius = 20;
    dark->raycastTarget = false;
    auto* pictureObj = GameObject::Create("Picture", playerObj);
    Hud::Stretch(pictureObj, PromotionScreens::kFrameRim);
    auto* picture = pictureObj->AddComponent<Image>();
    picture->preserveAspect = true;
    picture->color = Color(1, 1, 1, 1);
    picture->raycastTarget = false;
    auto* player = playerObj->AddComponent<VideoPlayer>();
    player->targetImage = picture;
    if (withSound) {
        auto* sound = GameObject::Create("VideoSound", playerObj)->AddComponent<AudioSource>();
        player->audioSource = sound;
    }
    // The video itself is the promotion's button.
    auto* click = playerObj->AddComponent<Button>();
    click->onClick.AddListener(
        OnManager(manager, [](CrossPromotionManager& m) { m.clickCrossPromotionGame(); }));
    return player;
}

// On the frame's top right corner, so it follows the frame when it takes the video's shape.
Button* CloseButton(VideoPlayer* player) {
    Button* close = Hud::RoundButton(player->gameObject(), "Close", IconKind::Close, UiArt::Grey(), "grey",
                                     PromotionScreens::kCloseSize);
    const float s = PromotionScreens::kCloseSize;
    Hud::Place(close->gameObject(), kTopRight, kCentre, {s, s}, {-s * 0.25f, -s * 0.25f});
    return close;
}

// Hidden until the first picture, then fitted to it within `maxSize`.
void Reveal(GameObject* panel, VideoPlayer* player, Vec2 maxSize) {
    auto* reveal = panel->AddComponent<VideoPanelReveal>();
    reveal->group = panel->AddComponent<CanvasGroup>();
    reveal->player = player;
    reveal->frame = RectTransform::Of(player->gameObject());
    reveal->maxSize = maxSize;
    reveal->rim = PromotionScreens::kFrameRim;
}

}  // namespace

PromotionScreens::Pieces PromotionScreens::Build(GameObject* hudCanvas, GameObject* finishPanel, GameObject* settingsPanel,
                                       float settingsCardHeight) {
    Pieces pieces;
    auto* managerObj = GameObject::Create("CrossPromotionManager");
    auto* manager = managerObj->AddComponent<CrossPromotionManager>();
    pieces.manager = manager;
    Handle<CrossPromotionManager> handle(manager);
    const float canvasHeight = Canvas::kReferenceWidth * static_cast<float>(std::max(1, Screen::height())) /
                               static_cast<float>(std::max(1, Screen::width()));

    // ---- the start video: a card over the play screen ----
    GameObject* canvas = Hud::MakeCanvas("PromotionCanvas", kCanvasOrder);
    auto* startPanel = GameObject::Create("StartVideoPanel", canvas);
    Hud::Stretch(startPanel);
    auto* backdrop = GameObject::Create("Backdrop", startPanel);
    Hud::Stretch(backdrop, -4);
    backdrop->AddComponent<Image>()->color = kBackdrop;
    // Fits between the top and bottom edges on short screens.
    const float videoH = std::min(kStartVideoHeight, canvasHeight - 2 * kEdgeMargin - kCloseSize - 120);
    const Vec2 startSize{kStartVideoWidth, std::max(kEndVideoMinHeight, videoH)};
    manager->videoPlayer = VideoFrame(startPanel, handle, startSize, true);
    Reveal(startPanel, manager->videoPlayer, startSize);
    CloseButton(manager->videoPlayer)->onClick.AddListener(OnManager(handle, [](CrossPromotionManager& m) {
        m._PressedCloseVideoMain();
    }));
    startPanel->SetActive(false);
    pieces.startPanel = startPanel;

    // ---- the end-of-level video: under the level-complete card, where the screen has room (a video
    // over the card would hide the reward, so a short screen has none) ----
    const float cardBottom = canvasHeight * 0.5f + kCardY - kCardHeight * 0.5f;  // from the screen's bottom
    const float room = cardBottom - kAdvertBand - 24;
    const Vec2 endSize{kEndVideoWidth, std::min(kEndVideoMaxHeight, room - kCloseSize * 0.25f)};
    if (endSize.y >= kEndVideoMinHeight) {
        auto* endPanel = GameObject::Create("EndVideoPanel", finishPanel);
        Hud::Place(endPanel, kBottomCentre, kCentre, endSize, {0, kAdvertBand + endSize.y * 0.5f});
        manager->videoPlayerEndGame = VideoFrame(endPanel, handle, endSize, false);
        manager->videoPlayerEndGame->maxSide = kEndVideoMaxSide;  // a small frame needs no large pictures
        Reveal(endPanel, manager->videoPlayerEndGame, endSize);
        CloseButton(manager->videoPlayerEndGame)
            ->onClick.AddListener(
                OnManager(handle, [](CrossPromotionManager& m) { m._PressedCloseVideoEndGame(); }));
        endPanel->SetActive(false);
        pieces.endPanel = endPanel;
    }

    // ---- the icon: the play screen's lower right corner ----
    auto* iconHolder = GameObject::Create("PromotionIcon", hudCanvas);
    Hud::Place(iconHolder, kBottomRight, kCentre, {kIconSize, kIconSize},
               {-(kEdgeMargin + kIconSize * 0.5f), kAdvertBand + kIconSize * 0.5f});
    auto* iconBack = iconHolder->AddComponent<Image>();
    iconBack->color = kPanelFace;
    iconBack->cornerRadius = 30;
    auto* iconObj = GameObject::Create("Icon", iconHolder);
    Hud::Stretch(iconObj, 8);
    auto* icon = iconObj->AddComponent<Image>();
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    iconHolder->AddComponent<Button>()->onClick.AddListener(
        OnManager(handle, [](CrossPromotionManager& m) { m.clickCrossPromotionGame(); }));
    iconHolder->SetActive(false);
    pieces.icon = icon;

    // ---- the banner: under the settings card, above the advert band, when the screen has room ----
    const float fit = Panels::FitScale(settingsCardHeight, canvasHeight);
    const float settingsBottom =
        canvasHeight * 0.5f + kBottomBannerHeight * 0.5f - settingsCardHeight * fit * 0.5f;
    const float bannerH = std::min(kBannerHeight, settingsBottom - kAdvertBand - 2 * kBannerGap);
    if (bannerH < kBannerMinHeight) return pieces;  // no banner on this screen shape
    auto* bannerObj = GameObject::Create("PromotionBanner", settingsPanel);
    Hud::Place(bannerObj, kBottomCentre, kCentre, {kBannerWidth, bannerH},
               {0, kAdvertBand + kBannerGap + bannerH * 0.5f});
    auto* banner = bannerObj->AddComponent<Image>();
    banner->preserveAspect = true;
    bannerObj->AddComponent<Button>()->onClick.AddListener(
        OnManager(handle, [](CrossPromotionManager& m) { m.clickCrossPromotionGame(); }));
    bannerObj->SetActive(false);
    manager->sprBannerSetting = banner;
    pieces.banner = banner;

    return pieces;
}
