// The manager keeps no state of its own: what shows is which panels and pictures are active.
#include "services/promotion/CrossPromotionManager.h"

#include <filesystem>

#include "audio/SoundManager.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/VideoPlayer.h"
#include "engine/services/Services.h"
#include "engine/services/UrlOpener.h"
#include "levels/DataManager.h"
#include "services/ads/BridgeController.h"
#include "services/promotion/CrossPromotionController.h"
#include "services/promotion/VideoCache.h"

using Tovrin::CrossPromotion::CrossPromotionController;

namespace {
// Decides, place by place, whether a promotion video, banner or icon shows. The outer calls
// (ShowVideo111, _ShowVideoEndGame, _ShowBannerInSettings) test the switches in
// CrossPromotionController, then hand over to inner ones that test the content itself and hide the
// spot when it is missing. Both videos end in Play, which picks the cached file or the address.
// Awake must run before Start, because it marks a duplicate that Start then skips. Panels may be
// null throughout, since SetActive ignores a null object.
void SetActive(GameObject* obj, bool active) {
    if (obj) obj->SetActive(active);
}
}  // namespace

void CrossPromotionManager::Awake() {
    if (CrossPromotionManager* other = _instance.get(); other && other != this) {
        // The flag stops Start from playing a video, should it still run on this object before the
        // destruction takes effect.
        duplicate_ = true;
        GameObject::Destroy(gameObject());
        return;
    }
    _instance = this;
    // A video that cannot be played hides its panel; the log line comes from the player.
    for (VideoPlayer* player : {videoPlayer, videoPlayerEndGame}) {
        if (!player) continue;
        // The callback holds a handle, not the raw pointer, so an error that arrives after the
        // player is gone finds null and does nothing.
        Handle<VideoPlayer> p(player);
        player->errorReceived = [p](const std::string&) {
            if (VideoPlayer* live = p.get()) SetActive(PanelOf(live), false);
        };
    }
}

void CrossPromotionManager::Start() {
    if (duplicate_) return;
    GameObject* panel = PanelOf(videoPlayer);
    // A start panel that is already active is left alone, so whatever it shows is not started
    // again.
    if (!panel || !panel->activeSelf()) ShowVideo111();
}

void CrossPromotionManager::OnDestroy() {
    // A duplicate being destroyed must not clear the pointer to the manager that stays.
    if (_instance.get() == this) _instance = nullptr;
}

// The panel is the parent of the player's object; null when the player, its object or the parent
// is missing.
GameObject* CrossPromotionManager::PanelOf(VideoPlayer* player) {
    return player && player->gameObject() ? player->gameObject()->parent() : nullptr;
}

// Wraps the texture in a sprite with its pivot at the centre. The image must not be null;
// ShowBanner and ShowIcon check that first.
void CrossPromotionManager::SetPicture(Image* image, const std::shared_ptr<Texture>& picture) {
    Sprite sprite;
    sprite.texture = picture;
    sprite.pivotX = 0.5f;
    sprite.pivotY = 0.5f;
    image->SetSprite(sprite);
}

// ---- videos -----------------------------------------------------------------------------------

void CrossPromotionManager::ShowVideo111() {
    // Stored levels count from 0, so levels 0 and 1 return here and leave the panel as it is;
    // level 2 is the first that can show the video.
    if (DataManager::StoredCurrentLevel() < 2) return;
    CrossPromotionController* content = CrossPromotionController::instance();
    if (!content || !content->EnableCrossPromotion) {
        SetActive(PanelOf(videoPlayer), false);
        return;
    }
    // A zero switch also leaves the panel untouched; only missing or disabled promotion content
    // hides it above.
    if (CrossPromotionController::EnableVideoOnStart() != 0) ShowVideo();
}

// Tests only the address, not the level or the switches, so a direct call skips the checks of
// ShowVideo111.
void CrossPromotionManager::ShowVideo() {
    CrossPromotionController* content = CrossPromotionController::instance();
    const std::string address = content ? content->videoURL : std::string();
    if (address.empty()) {
        Log::Info("No Video");
        SetActive(PanelOf(videoPlayer), false);
        return;
    }
    Log::Info("Video");
    Play(videoPlayer, address);
}

void CrossPromotionManager::_ShowVideoEndGame() {
    // A screen without room for the end-of-level video has none.
    if (!videoPlayerEndGame || videoPlayerEndGame->gameObject()->activeInHierarchy()) return;
    CrossPromotionController* content = CrossPromotionController::instance();
    if (!content || !content->EnableCrossPromotion) {
        SetActive(PanelOf(videoPlayerEndGame), false);
        return;
    }
    if (CrossPromotionController::EnableVideoOnEndgame() != 0) ShowVideoEndGame();
}

void CrossPromotionManager::ShowVideoEndGame() {
    CrossPromotionController* content = CrossPromotionController::instance();
    const std::string address = content ? content->videoURLEndgame : std::string();
    if (address.empty()) {
        Log::Info("No Video");
        SetActive(PanelOf(videoPlayerEndGame), false);
        return;
    }
    Log::Info("Video");
    Play(videoPlayerEndGame, address);
}

// Expects a non-empty address, which both callers have checked. The panel is shown first; if the
// player then reports an error, the callback set in Awake hides it again.
void CrossPromotionManager::Play(VideoPlayer* player, const std::string& address) {
    if (!player) return;
    SetActive(PanelOf(player), true);
    const std::string cached = Tovrin::CrossPromotion::VideoCache::PathFor(address);
    // The cached copy is checked again before it plays: one cut short since is streamed instead and
    // fetched afresh.
    const bool haveCopy = Tovrin::CrossPromotion::VideoCache::IsWholeVideoFile(cached);
    // Renews the file's time, which Evict sorts by, so a video in use is dropped after those
    // unused for longer.
    if (haveCopy) Tovrin::CrossPromotion::VideoCache::Touch(cached);
    player->url = haveCopy ? cached : address;
    // A player who switched the effects off hears no promotion either.
    if (player->audioSource) {
        const SoundManager* sound = SoundManager::instance();
        // With no SoundManager the effects count as on: the volume is 0.8 then or when sfx() is
        // true, and 0 only when sfx() is false.
        player->audioSource->volume = !sound || sound->sfx() ? kVideoVolume : 0.0f;
    }
    player->Play();
    if (!haveCopy)
        if (CrossPromotionController* content = CrossPromotionController::instance())
            content->GetVideo(address, nullptr);
}

void CrossPromotionManager::_PressedCloseVideoMain() {
    // Hiding the panel is all that closing does; the player keeps its url.
    SetActive(PanelOf(videoPlayer), false);
}

void CrossPromotionManager::_PressedCloseVideoEndGame() {
    SetActive(PanelOf(videoPlayerEndGame), false);
}

// ---- pictures ---------------------------------------------------------------------------------

void CrossPromotionManager::_ShowBannerInSettings() {
    // Tests real visibility, parents included, so a banner left active inside a closed settings
    // panel is still set up again.
    if (!sprBannerSetting || sprBannerSetting->gameObject()->activeInHierarchy()) return;
    CrossPromotionController* content = CrossPromotionController::instance();
    if (!content || !content->EnableCrossPromotion) {
        SetActive(sprBannerSetting->gameObject(), false);
        return;
    }
    if (CrossPromotionController::EnableBannerOnSetting() != 0) ShowBanner(sprBannerSetting);
}

void CrossPromotionManager::ShowBanner(Image* image) {
    if (!image) return;
    Log::Info("Show Banner Cross");
    CrossPromotionController* content = CrossPromotionController::instance();
    if (!content || !content->appBanner) {
        Log::Info("No Banner Cross");
        SetActive(image->gameObject(), false);
        return;
    }
    // The picture is set before the object is activated, so an older one does not show first.
    SetPicture(image, content->appBanner);
    SetActive(image->gameObject(), true);
}

void CrossPromotionManager::ShowIcon(Image* image) {
    if (!image) return;
    Log::Info("Show Icon");
    CrossPromotionController* content = CrossPromotionController::instance();
    if (!content || !content->appIcon) {
        Log::Info("No Icon");
        // An icon is shown and hidden through its parent, so whatever else sits under that parent
        // goes with it; a banner switches only its own object.
        SetActive(image->gameObject()->parent(), false);
        return;
    }
    SetPicture(image, content->appIcon);
    SetActive(image->gameObject()->parent(), true);
}

// ---- the click --------------------------------------------------------------------------------

void CrossPromotionManager::clickCrossPromotionGame() {
    CrossPromotionController* content = CrossPromotionController::instance();
    const std::string address = content ? content->AndroidAppPackage : std::string();
    if (address.empty()) return;
    // An address the opener would refuse is not counted as a visit either.
    if (!UrlOpener::IsAllowed(address)) {
        Log::Warning("Promotion click: the store address is not a web or store address; nothing opened");
        return;
    }
    // The page opens at every level (a button that does nothing looks broken); only the event is
    // limited, so the analytics keep counting the same levels as before.
    if (CountsClickAt(DataManager::StoredCurrentLevel()))
        if (auto* bridge = Tovrin::Bridge::BridgeController::instance())
            bridge->TrackingDataGame("cross_promotion");
    Services::urlOpener().Open(address);
}
