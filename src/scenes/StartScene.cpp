// The start scene: the chosen background, the logo with the game's title breathing gently, a bar that
// fills over the minimum loading time, the loading screen's scene switch, and the persistent services.
#include "scenes/StartScene.h"

#include <algorithm>

#include "art/Backgrounds.h"
#include "art/Pictures.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Slider.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/services/WorkerPool.h"
#include "levels/Loadscene.h"
#include "scenes/ArtAssets.h"
#include "scenes/Design.h"
#include "scenes/Hud.h"
#include "services/ads/AdmobController.h"
#include "services/ads/BridgeController.h"
#include "services/config/FacebookController.h"
#include "services/config/ServiceController.h"
#include "services/promotion/CommunityController.h"
#include "services/promotion/CrossPromotionController.h"

using namespace Design;

namespace {

// The logo drifts up and down for as long as the start scene shows.
void Breathe(Handle<RectTransform> rt, Vec2 rest, bool up) {
    RectTransform* r = rt.get();
    if (!r) return;
    const Vec2 to = rest + Vec2{0, up ? kLogoBobPixels : -kLogoBobPixels};
    RectTransform::DOAnchorPos(r, to, kLogoBobSeconds * 0.5f)
        .SetEase(Ease::InOutQuad)
        .OnComplete([rt, rest, up] { Breathe(rt, rest, !up); });
}

int ChosenBackground() {
    const int stored = Prefs::GetInt("currentBGID", 0);
    return stored >= 0 && stored < Backgrounds::Count() ? stored : 0;
}

WorkerPool::Task<bool>& ArtMaking() {
    static WorkerPool::Task<bool> making;
    return making;
}

void BuildServices() {
    // The services root, the bridge beside it and the ad controller and social start-up under it keep
    // their objects alive across scenes; a second start scene's copies remove themselves.
    auto* services = GameObject::Create("Services");
    auto* root = services->AddComponent<TovrinMobileAds::ServiceController>();
    GameObject::Create("Admob", services)->AddComponent<TovrinMobileAds::AdmobController>();
    GameObject::Create("Facebook", services)->AddComponent<TovrinMobileAds::FacebookController>();
    services->AddComponent<TovrinMobileAds::CommunityController>();
    GameObject::Create("Bridge")->AddComponent<Tovrin::Bridge::BridgeController>();
    // The promotion content: empty and switched off until the services root hands a configuration over.
    auto* promotion = GameObject::Create("CrossPromotion")
                          ->AddComponent<Tovrin::CrossPromotion::CrossPromotionController>();
    root->crossPromotion = promotion;
}

}  // namespace

void StartScene::FitScreen() {
    const int w = Screen::width(), h = Screen::height();
    if (w <= 0 || h <= 0 || static_cast<float>(h) / static_cast<float>(w) >= kSquarestAspect) return;
    Screen::SetResolution(kReferenceWidth, kReferenceHeight, Screen::fullScreen());
}

void StartScene::PrepareArt() {
    if (!ArtMaking().valid()) {
        const int background = ChosenBackground();
        // Asked for first: the start's first frame shows it, and a pool of one thread takes it first.
        ArtMaking() = WorkerPool::Shared().Start<bool>(
            [background] {
                ArtAssets::Background(background);
                ArtAssets::Logo(static_cast<int>(kLogoWidth), static_cast<int>(kLogoHeight));
                return true;
            },
            WorkerPool::Priority::High);
    }
    ArtAssets::PrepareMusic();
}

void StartScene::Build() {
    // The music takes a moment to make: start it now (if nobody did), the game scene wants it.
    ArtAssets::PrepareMusic();
    // Made here when the pool has not got to it yet.
    if (ArtMaking().valid()) ArtMaking().Get();
    FitScreen();

    const float w = static_cast<float>(std::max(1, Screen::width()));
    const float h = static_cast<float>(std::max(1, Screen::height()));
    const float size = OrthographicSize(w, h);
    auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    camera->orthographicSize = size;
    camera->backgroundColor = kStartCameraColour;

    // The background the player chose, so the start flows into the game without a change of scene look.
    {
        auto* bg = GameObject::Create("Background")->AddComponent<SpriteRenderer>();
        bg->sprite = ArtAssets::Background(ChosenBackground());
        bg->size = BackgroundCover(kWorldWidth, 2 * size);
        bg->coverScreen = true;  // to every edge of a screen of another shape
        bg->sortingOrder = kBackgroundOrder;
    }

    GameObject* canvas = Hud::MakeCanvas("LoadingCanvas", kHudCanvasOrder);
    auto* logoObj = GameObject::Create("Logo", canvas);
    const Vec2 logoRest{0, kLogoY};
    auto* logoRect = Hud::Place(logoObj, {0.5f, 0.5f}, {0.5f, 0.5f}, {kLogoWidth, kLogoHeight}, logoRest);
    auto* logo = logoObj->AddComponent<Image>();
    logo->SetTexture(ArtAssets::Logo(static_cast<int>(kLogoWidth), static_cast<int>(kLogoHeight)));
    logo->raycastTarget = false;

    // The title sits on the logo's plate.
    const Pictures::Area plate = Pictures::TitleArea();
    Text* title = Hud::Label(logoObj, "Title", "Decant", kTitleFontSize, true, kTitleInk);
    title->bestFit = true;
    auto* trt = Hud::Stretch(title->gameObject());
    trt->anchorMin = {plate.x, 1.0f - plate.y - plate.h};
    trt->anchorMax = {plate.x + plate.w, 1.0f - plate.y};

    Text* tagline = Hud::Label(canvas, "Tagline", "Pour, sort, relax", kTaglineFontSize, false, kWhite);
    // Thin white type on the light sky: the same soft shadow and solid rim as the play screen's labels,
    // the rim a little finer to suit the lighter type.
    tagline->shadow = true;
    tagline->shadowColor = kTextShadow;
    tagline->shadowOffset = {0, -3};
    tagline->outline = true;
    tagline->outlineColor = kTextRim;
    tagline->outlineWidth = kTextRimWidth - 1;
    Hud::Place(tagline->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, kTaglineSize, {0, kTaglineY});

    // Fills over the minimum time the loading screen shows; the game scene loads behind it.
    Slider* bar = Hud::BuildProgressBar(canvas, "LoadingBar", kStartBarY);
    bar->SetValueWithoutNotify(0.04f);
    Handle<Slider> barHandle(bar);
    Tween::Float(
        bar, [barHandle] { return barHandle->value(); },
        [barHandle](float v) { barHandle->SetValueWithoutNotify(v); }, 1.0f, kStartBarSeconds)
        .SetEase(Ease::InOutQuad);
    Breathe(logoRect, logoRest, true);

    GameObject::Create("Loading")->AddComponent<Loadscene>();
    BuildServices();
}
