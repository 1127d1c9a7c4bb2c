// The bridge between the game and the services: every advert request, analytics event and community
// page goes through here, each announced by its log line. Adverts are forwarded to the advert client.
#include "services/ads/BridgeController.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Prefs.h"
#include "engine/services/Services.h"
#include "levels/DataManager.h"
#include "services/ads/AdmobController.h"
#include "services/config/ServiceController.h"
#include "services/promotion/CommunityController.h"

namespace Tovrin::Bridge {

namespace {
constexpr int kDeveloperDrops = 1000;

std::unique_ptr<TovrinMobileAds::AdvertClient>& StandIn() {
    static std::unique_ptr<TovrinMobileAds::AdvertClient> client;
    return client;
}

// The game's continuations run on the thread that asked for the advert (the main thread) and at most
// once, whatever the network client does: it may report from its own thread, or report twice. Reports
// from elsewhere wait in the main thread's queue for the next frame. An empty event stays empty, so
// the client can still tell "no continuation" apart.
CallbackEvent OnceOnMainThread(const CallbackEvent& evt) {
    if (evt.Count() == 0) return {};
    struct Pending {
        CallbackEvent evt;
        std::thread::id owner;
        std::atomic<bool> fired{false};
    };
    auto pending = std::make_shared<Pending>();
    pending->evt = evt;
    pending->owner = std::this_thread::get_id();
    return CallbackEvent([pending] {
        if (pending->fired.exchange(true)) return;
        if (std::this_thread::get_id() == pending->owner)
            pending->evt.Invoke();
        else
            MainThread::Post([pending] { pending->evt.Invoke(); });
    });
}

// The community component sits on the services object (the root's Communnity); without one the request
// ends at its log line.
void OpenPage(const std::function<void(TovrinMobileAds::CommunityController&)>& open) {
    TovrinMobileAds::CommunityController* community = nullptr;
    if (auto* root = TovrinMobileAds::ServiceController::instance()) community = root->Communnity();
    if (!community) community = TovrinMobileAds::CommunityController::Find();
    if (community) open(*community);
}
}  // namespace

void BridgeController::SetAdvertClient(std::unique_ptr<TovrinMobileAds::AdvertClient> client) {
    StandIn() = std::move(client);
}

TovrinMobileAds::AdvertClient& BridgeController::advertClient() {
    if (StandIn()) return *StandIn();
    if (auto* root = TovrinMobileAds::ServiceController::instance())
        if (auto* ads = root->Admob()) return *ads;
    static TovrinMobileAds::NothingLoadedClient nothing;
    return nothing;
}

int BridgeController::LevelAllowADS() {
    auto* root = TovrinMobileAds::ServiceController::instance();
    return root ? root->levelAllowADS : TovrinMobileAds::ServiceController::kDesignLevelAllowADS;
}

// ---- adverts -------------------------------------------------------------------------------

bool BridgeController::ShowIntersitialAd(const CallbackEvent& onClosed) {
    Log::Info("=====Intersitial Show success!=====");
    if (DataManager::StoredCurrentLevel() > LevelAllowADS())
        return advertClient().ShowIntersitial(OnceOnMainThread(onClosed));
    onClosed.Invoke();
    return false;
}

bool BridgeController::ShowRewardedAd(const CallbackEvent& onRewarded, const CallbackEvent& onClosed) {
    Log::Info("=====Rewarded Show success!=====");
    return advertClient().ShowRewarded(OnceOnMainThread(onRewarded), OnceOnMainThread(onClosed));
}

void BridgeController::ShowBannerAd() {
    Log::Info("=====Banner Show success!=====");
    advertClient().ShowBanner();
}

void BridgeController::HideBannerAD() {
    Log::Info("=====Banner Hide success!=====");
    advertClient().HideBanner();
}

// ---- tracking ------------------------------------------------------------------------------

void BridgeController::TrackingDataGame(const std::string& index) {
    Services::analytics().LogEvent(index);
    Services::attribution().SendCustomEvent(index);
}

// ---- community and others ------------------------------------------------------------------

void BridgeController::RateGame(const CallbackEvent& onRateRewarded) {
    Log::Info("=====Rate Success=====");
    onRateRewarded.Invoke();
}

void BridgeController::ShareGame(const CallbackEvent& onShareRewarded) {
    Log::Info("=====Share Success=====");
    onShareRewarded.Invoke();
}

void BridgeController::ShowFacebook(const CallbackEvent& onOpenFBRewarded) {
    Log::Info("=====Show Facebook Success=====");
    onOpenFBRewarded.Invoke();
    OpenPage([](TovrinMobileAds::CommunityController& c) { c.OpenFacebook(); });
}

void BridgeController::ShowInstagram(const CallbackEvent& onInstaRewarded) {
    Log::Info("=====Show Instagram Success=====");
    onInstaRewarded.Invoke();
    OpenPage([](TovrinMobileAds::CommunityController& c) { c.OpenInstagram(); });
}

void BridgeController::ShowTwitter(const CallbackEvent& onTwitterRewarded) {
    Log::Info("=====Show Twitter Success=====");
    onTwitterRewarded.Invoke();
}

void BridgeController::Moregames() {
    Log::Info("=====Show Moregames success!=====");
    OpenPage([](TovrinMobileAds::CommunityController& c) { c.OpenMoreGames(); });
}

void BridgeController::ShowLeaderBoard() {
    Log::Info("=====Show Leaderboard success!=====");
}

void BridgeController::ShowWebsite() {
    Log::Info("=====Show Website success!=====");
}

void BridgeController::PublishHighScore(int score) {
    Log::Info("=====Publish Score:" + std::to_string(score) + "Success=====");
}

void BridgeController::CheckTutComplete(bool value) {
    (void)value;
    Log::Info("=====Tuturial success!=====");
}

// ---- developer keys ------------------------------------------------------------------------

void BridgeController::OnSingletonAwake() {
    DataManager::StartSceneRan(this);
}

void BridgeController::Update() {
    if (duplicate_ || !developerKeys) return;
    if (Input::GetKeyDown(Key::KeypadEnter)) {
        Log::Info("developer key: every preference deleted");
        Prefs::DeleteAll();
    }
    if (Input::GetKeyDown(Key::Space)) {
        if (DataManager* data = DataManager::instance()) data->AddWaterDrop(kDeveloperDrops);
    }
}

}  // namespace Tovrin::Bridge
