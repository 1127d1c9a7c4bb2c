// The ad controller. The client's handlers may run on its own thread: there they only log, set the
// shared flags and counters and hand everything else (loads, retries, the banner's show, the rewarded
// interstitial's outcome) to the main thread, where the game's continuations fire.
#include "services/ads/AdmobController.h"

#include <algorithm>
#include <sstream>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/services/Services.h"
#include "services/ads/BridgeController.h"

#ifndef DECANT_ADMOB_BANNER_ID
// The ids and switches below are fallbacks: a definition the build supplies takes precedence, and
// the constructor copies the results into the controller's fields.
#define DECANT_ADMOB_BANNER_ID ""
#endif
#ifndef DECANT_ADMOB_INTERSTITIAL_ID
#define DECANT_ADMOB_INTERSTITIAL_ID ""
#endif
#ifndef DECANT_ADMOB_REWARDED_INTERSTITIAL_ID
#define DECANT_ADMOB_REWARDED_INTERSTITIAL_ID ""
#endif
#ifndef DECANT_ADMOB_REWARDED_VIDEO_ID
#define DECANT_ADMOB_REWARDED_VIDEO_ID ""
#endif
#ifndef DECANT_ADMOB_TEST_DEVICE_ID
#define DECANT_ADMOB_TEST_DEVICE_ID ""
#endif
#ifndef DECANT_ADMOB_LOAD_TO_FAILD
// Nonzero turns retries on: the loaders copy it from isLoadToFaild into their handlers, and
// TakeRetry refuses at once when it is off.
#define DECANT_ADMOB_LOAD_TO_FAILD 1
#endif
#ifndef DECANT_ADMOB_TEST_MEDIATION
#define DECANT_ADMOB_TEST_MEDIATION 0
#endif

namespace TovrinMobileAds {

namespace {
// Keys of the stored preferences: changing a text leaves the values already saved under the old
// one unread.
constexpr const char* kOpenAdsOnAwake = "OpenAdsOnAwake";
constexpr const char* kTimeShowAdDefault = "TimeShowAdDefault";
constexpr float kDefaultInterval = 90.0f;  // as the packaged "jsonData" says

// Stream formatting drops trailing zeros, so an interval of 90.0 is logged as "90", where
// std::to_string would give "90.000000".
std::string Number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// 2, 4, 8 ... 64 seconds: the wait before the n-th retry in a row of a full-screen format.
float Backoff(int n) {
    // The cap bounds the shift: n = 3 waits 8 seconds, and n = 9 waits 64 like n = 6. Zero gives 1
    // second, which Update can ask for when a load succeeds between a failure and the frame that
    // handles it.
    return static_cast<float>(1 << std::min(6, n));
}

// Runs `load` on the controller `seconds` of game time from now. Safe from any thread: the handle is
// only resolved on the main thread.
void ScheduleOnMain(Handle<AdmobController> self, void (AdmobController::*load)(), float seconds) {
    // Two steps: the post brings the work to the main thread, and only there does Invoke start the
    // wait. The handle is captured instead of a pointer because the controller may be gone by the
    // time either step runs.
    MainThread::Post([self, load, seconds] {
        if (AdmobController* c = self.get())
            c->Invoke(
                [self, load] {
                    // The handle is resolved again here because the controller can also go away
                    // during the wait.
                    if (AdmobController* cc = self.get()) (cc->*load)();
                },
                seconds);
    });
}

void OnMain(Handle<AdmobController> self, void (AdmobController::*action)()) {
    MainThread::Post([self, action] {
        if (AdmobController* c = self.get()) (c->*action)();
    });
}

// Counts a failure in a row; true when a retry is due. `n` receives the new count.
bool TakeRetry(std::atomic<int>& counter, bool enabled, int& n) {
    // At the limit the counter stays where it is and `n` is left untouched, so a run of failures
    // stops asking for retries until a successful load sets the counter back to 0.
    if (!enabled || counter.load() >= AdmobController::maxRetryCount) return false;
    n = ++counter;
    return true;
}
}  // namespace

AdmobController::AdmobController()
    : bannerId(DECANT_ADMOB_BANNER_ID),
      interstitialId(DECANT_ADMOB_INTERSTITIAL_ID),
      rewardedInterstitialId(DECANT_ADMOB_REWARDED_INTERSTITIAL_ID),
      rewardedVideoId(DECANT_ADMOB_REWARDED_VIDEO_ID),
      testDeviceId(DECANT_ADMOB_TEST_DEVICE_ID),
      isLoadToFaild(DECANT_ADMOB_LOAD_TO_FAILD != 0),
      isTestMediation(DECANT_ADMOB_TEST_MEDIATION != 0) {}

// ---- stored settings -----------------------------------------------------------------------

int AdmobController::OpenAdsOnAwake() {
    // Zero when nothing is stored, which makes the first interstitial wait out the interval like
    // the later ones: isCheckTimeShowInter makes its exception for exactly 1.
    return Prefs::GetInt(kOpenAdsOnAwake, 0);
}
void AdmobController::SetOpenAdsOnAwake(int value) {
    Prefs::SetInt(kOpenAdsOnAwake, value);
}
float AdmobController::TimeShowAdDefault() {
    return Prefs::HasKey(kTimeShowAdDefault) ? Prefs::GetFloat(kTimeShowAdDefault, kDefaultInterval)
                                             : kDefaultInterval;
}
void AdmobController::SetTimeShowAdDefault(float seconds) {
    Prefs::SetFloat(kTimeShowAdDefault, seconds);
}

// ---- start-up ------------------------------------------------------------------------------

void AdmobController::Start() {
    InitializeAds();
}

// Configures the network, then starts it; the first loads wait for its callback. A repeated call
// logs the ids and stops at `initialized`, which is set as soon as the start has been requested,
// not when the adapters have reported.
void AdmobController::InitializeAds() {
    Log::Info("Admob: -" + bannerId + "-" + interstitialId + "-" + rewardedInterstitialId + "-" +
              rewardedVideoId);
    if (initialized) return;
    AdNetwork& network = Services::adNetwork();
    network.SetiOSAppPauseOnBackground(true);
    AdNetwork::RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = AdNetwork::ChildDirected::Unspecified;
    configuration.testDeviceIds = {"SIMULATOR", testDeviceId};
    network.SetRequestConfiguration(configuration);

    const Handle<AdmobController> self(this);
    AdNetwork* client = &network;
    // Copied here so that the callback, which may run on the client's thread, need not read a
    // field of the controller.
    const bool mediation = isTestMediation;
    network.Initialize([self, client, mediation](const AdNetwork::AdapterStatusMap& statuses) {
        for (const auto& [name, status] : statuses) {
            if (status.state == AdNetwork::AdapterState::NotReady)
                Log::Info("Adapter: " + name + " not ready.");
            else if (status.state == AdNetwork::AdapterState::Ready)
                Log::Info("Adapter: " + name + " is initialized.");
        }
        // The loaders replace the controller's ad objects, so they run on the main thread, and the
        // handle is resolved there, not in the callback.
        client->RunOnMainThread([self] {
            AdmobController* c = self.get();
            if (!c) return;
            if (!c->bannerId.empty()) c->LoadBanner();
            // LoadInterstitial and LoadRewardedVideo do not test their ids themselves, unlike
            // LoadBanner, so this check is what keeps a format without an id from being requested
            // at start-up.
            if (!c->interstitialId.empty()) c->LoadInterstitial();
            if (!c->rewardedVideoId.empty()) c->LoadRewardedVideo();
        });
        if (mediation) {
            Log::Info("Mediation Test Enable");
            client->OpenMediationTestSuite();
        }
    });
    network.OnMediationTestSuiteDismissed(
        [] { Log::Info("HandleMediationTestSuiteDismissed event received"); });
    initialized = true;
}

// Stores both settings and restarts the interval from now: with 90 seconds set at time 10, the
// next interstitial is due at 100, unless the open-on-awake exception lets the first one through
// sooner.
void AdmobController::SetAdsData(float _timeIntersitialDefault, int openAdsOnAwake) {
    SetTimeShowAdDefault(_timeIntersitialDefault);
    SetOpenAdsOnAwake(openAdsOnAwake);
    lastTimeShowAds = static_cast<float>(Time::time);
}

AdNetwork::AdRequest AdmobController::CreateAdRequest() const {
    AdNetwork::AdRequest request;
    request.testDevices = {testDeviceId};
    request.tagForChildDirectedTreatment = true;
    return request;
}

// ---- loading -------------------------------------------------------------------------------

void AdmobController::LoadBanner() {
    if (bannerId.empty()) return;
    Log::Info("Admob Start Loading Banner");
    // Retries come back through here, so the previous view is destroyed first; otherwise two
    // banners could occupy the bottom of the screen.
    if (bannerView) bannerView->Destroy();
    bannerView = Services::adNetwork().CreateBannerView(bannerId, AdNetwork::AdSize::Banner(),
                                                        AdNetwork::AdPosition::Bottom);
    // The handlers reach the flags through their own copy of shared_ and the controller through a
    // handle, so they can still run after the controller is gone. The other loaders follow the
    // same pattern.
    const auto shared = shared_;
    const Handle<AdmobController> self(this);
    const bool retry = isLoadToFaild;
    bannerView->OnAdLoaded = [shared, self] {
        Log::Info("Admob Banner Loaded");
        // Set before the post, so that a ShowBanner call made as a result of it already finds the
        // banner loaded.
        shared->bannerLoaded = true;
        MainThread::Post([self] {
            if (!self.get()) return;
            if (auto* bridge = Tovrin::Bridge::BridgeController::instance()) bridge->ShowBannerAd();
        });
        shared->currentRetryBanner = 0;
    };
    // The banner waits the same reloadTime before each retry, while the full-screen formats use
    // the growing Backoff.
    bannerView->OnAdFailedToLoad = [shared, self, retry](const std::string& message) {
        shared->bannerLoaded = false;
        Log::Info("Admob Banner Load Failed error: " + message);
        int n = 0;
        if (TakeRetry(shared->currentRetryBanner, retry, n))
            ScheduleOnMain(self, &AdmobController::LoadBanner, reloadTime);
    };
    bannerView->OnAdLeavingApplication = [] {};
    bannerView->LoadAd(CreateAdRequest());
}

// Replaces the current interstitial and attaches its handlers before asking for the ad, so that no
// result arrives unheard. The handlers leave flags for Update, which fires the close continuation
// and schedules retries.
void AdmobController::LoadInterstitial() {
    if (interstitial) interstitial->Destroy();
    interstitial = Services::adNetwork().CreateInterstitial(interstitialId);
    const auto shared = shared_;
    const Handle<AdmobController> self(this);
    const bool retry = isLoadToFaild;
    interstitial->OnAdLoaded = [shared] { shared->currentRetryInterstitial = 0; };
    interstitial->OnAdClosed = [shared, self] {
        Log::Info("Admob Reload Interstitial");
        shared->isinterstitialclosed = true;
        // Posted, not called: the load destroys the very interstitial whose handler is running
        // here and writes the controller's members.
        OnMain(self, &AdmobController::LoadInterstitial);
    };
    interstitial->OnAdFailedToLoad = [shared, retry](const std::string& message) {
        Log::Info("Admob Inter Load Failed error: " + message);
        int n = 0;
        // Only a flag is raised: Update turns it into a delayed load once the network is
        // reachable, so a failure while offline does not use up further retries.
        if (TakeRetry(shared->currentRetryInterstitial, retry, n)) shared->interstitialFailedToLoad = true;
    };
    interstitial->OnAdLeavingApplication = [] {};
    interstitial->LoadAd(CreateAdRequest());
}

void AdmobController::LoadRewardedVideo() {
    Log::Info("Admob Start Loading Rewarded Video");
    rewardedVideo = Services::adNetwork().CreateRewardedAd(rewardedVideoId);
    // Each load gets its own record, shared by this ad's handlers and the controller. Closing a
    // video starts the next load, which replaces loadedShowing_, so the outcome of the video just
    // shown must live in a record that the new load does not touch.
    const auto showing = loadedShowing_ = std::make_shared<RewardShowing>();
    const auto shared = shared_;
    const Handle<AdmobController> self(this);
    const bool retry = isLoadToFaild;
    rewardedVideo->OnAdLoaded = [shared] { shared->currentRetryRewardedVideo = 0; };
    rewardedVideo->OnUserEarnedReward = [shared, showing](const AdNetwork::Reward&) {
        Log::Info("Admob RewardedVideoWatched");
        showing->earned = true;
        shared->isrewardcompleted = true;
    };
    rewardedVideo->OnAdClosed = [shared, showing, self] {
        Log::Info("Admob OnAdClosed");
        // Update settles the showing as soon as it sees this, paying the reward if `earned` is set
        // by then.
        showing->closed = true;
        shared->isrewardclose = true;
        OnMain(self, &AdmobController::LoadRewardedVideo);
    };
    rewardedVideo->OnAdFailedToLoad = [shared, retry](const std::string& message) {
        Log::Info("Admob Reward Load Failed error: " + message);
        int n = 0;
        if (TakeRetry(shared->currentRetryRewardedVideo, retry, n)) shared->rewardedVideoFailedToLoad = true;
    };
    rewardedVideo->OnAdFailedToShow = [](const std::string&) {};
    rewardedVideo->LoadAd(CreateAdRequest());
}

// The ad object arrives only with the callback, so nothing is stored until a load succeeds.
// Failures schedule their own retry through ScheduleOnMain, without the flag and the reachability
// test in Update: the first waits 2 seconds, the second 4.
void AdmobController::LoadRewardedInterstitial() {
    const auto shared = shared_;
    const Handle<AdmobController> self(this);
    const bool retry = isLoadToFaild;
    Services::adNetwork().LoadRewardedInterstitialAd(
        rewardedInterstitialId, AdNetwork::AdRequest{},
        [shared, self, retry](std::shared_ptr<AdNetwork::RewardedInterstitialAd> ad,
                              const std::string& error) {
            // Either sign counts as a failure: a missing ad, or an error text even when an ad came
            // with it.
            if (!ad || !error.empty()) {
                Log::Info("RewardedInterstitialAd load failed, error: " + error);
                int n = 0;
                if (TakeRetry(shared->currentRetryRewardInterstitial, retry, n))
                    ScheduleOnMain(self, &AdmobController::LoadRewardedInterstitial, Backoff(n));
                return;
            }
            shared->currentRetryRewardInterstitial = 0;
            // The main thread reads rewardedInterstitialAd when asked for availability or to show
            // it, so it is assigned there too; the capture keeps the ad alive until then.
            MainThread::Post([self, ad] {
                if (AdmobController* c = self.get()) {
                    c->rewardedInterstitialAd = ad;
                    c->SubscribeRewardedInterstitial();
                }
            });
        });
}

// Needs rewardedInterstitialAd to be set; the load callback assigns it just before. Failing to
// present draws on the same retry counter as failing to load.
void AdmobController::SubscribeRewardedInterstitial() {
    const auto shared = shared_;
    const Handle<AdmobController> self(this);
    const bool retry = isLoadToFaild;
    rewardedInterstitialAd->OnAdFailedToPresentFullScreenContent = [shared, self, retry](const std::string&) {
        Log::Info("Rewarded interstitial ad has failed to present.");
        MainThread::Post([self] {
            if (AdmobController* c = self.get()) c->rewardedInterstitialAd.reset();
        });
        int n = 0;
        if (TakeRetry(shared->currentRetryRewardInterstitial, retry, n))
            ScheduleOnMain(self, &AdmobController::LoadRewardedInterstitial, Backoff(n));
    };
    rewardedInterstitialAd->OnAdDidPresentFullScreenContent = [] {
        Log::Info("Rewarded interstitial ad has presented.");
    };
    rewardedInterstitialAd->OnAdDidDismissFullScreenContent = [self] {
        Log::Info("Rewarded interstitial ad has dismissed presentation.");
        MainThread::Post([self] {
            AdmobController* c = self.get();
            if (!c) return;
            // Dropped before the continuations run, so one that asks IsRewardInterstitialAvailable
            // is told no until the load started below delivers a new ad.
            c->rewardedInterstitialAd.reset();
            c->onRewardInterstitialClose.Invoke();
            c->onRewardInterstitialComplete.Invoke();
            c->LoadRewardedInterstitial();
        });
    };
    rewardedInterstitialAd->OnPaidEvent = [](const AdNetwork::AdValue&) {
        Log::Info("Rewarded interstitial ad has received a paid event.");
    };
}

// ---- availability --------------------------------------------------------------------------

bool AdmobController::IsBannerAvailable() const {
    return bannerView && shared_->bannerLoaded;
}
bool AdmobController::IsInterstitialAvailable() const {
    return interstitial && interstitial->IsLoaded();
}
bool AdmobController::IsRewardInterstitialAvailable() const {
    // The pointer is answer enough: it is stored only after a successful load and reset once the
    // ad is dismissed or fails to present.
    return rewardedInterstitialAd != nullptr;
}
bool AdmobController::IsRewardVideoAvailable() const {
    return rewardedVideo && rewardedVideo->IsLoaded();
}

// ---- showing -------------------------------------------------------------------------------

bool AdmobController::ShowBanner() {
    Log::Info("Admob Show banner");
    if (!bannerView || !shared_->bannerLoaded) return false;
    bannerView->Show();
    return true;
}

void AdmobController::HideBanner() {
    if (bannerView) bannerView->Hide();
}

// Decides whether an interstitial is due. With an interval of 90 and the last show at 100, a
// request at 150 is refused and one at 190 passes.
bool AdmobController::isCheckTimeShowInter() {
    const float interval = TimeShowAdDefault();
    Log::Info("timeShowAdsFinal   " + Number(interval));
    if (static_cast<float>(Time::time) - lastTimeShowAds >= interval) return true;
    // Before the first interstitial of this controller, a stored 1 lets it skip the interval;
    // ShowIntersitial then sets startShow and the exception is over.
    return !startShow && OpenAdsOnAwake() == 1;
}

// True means the ad is on its way and onCloseEvent follows from Update after it closes. False
// means nothing is shown and the event has already run, so a caller should not continue a second
// time on its own.
bool AdmobController::ShowIntersitial(const CallbackEvent& onCloseEvent) {
    onIntersitialClose = onCloseEvent;
    if (IsInterstitialAvailable()) {
        if (isCheckTimeShowInter()) {
            startShow = true;
            // The interval counts from the moment the ad is requested to show, so the time spent
            // watching it is part of the wait.
            lastTimeShowAds = static_cast<float>(Time::time);
            Log::Info("Admob Show Interstitial");
            interstitial->Show();
            return true;
        }
        if (onIntersitialClose.Count() == 0) return false;
        Log::Info("Time delay:" + Number(static_cast<float>(Time::time) - lastTimeShowAds));
        onIntersitialClose.Invoke();
        return false;
    }
    Log::Info("Interstitial ad is not ready yet");
    onIntersitialClose.Invoke();
    return false;
}

// Both events replace those of the previous call. With a video ready, Update later fires one of
// them by the outcome; without one, the close event runs before this returns false.
bool AdmobController::ShowRewarded(const CallbackEvent& onCompletedEvent, const CallbackEvent& onCloseEvent) {
    onRewardedComplete = onCompletedEvent;
    onRewardClose = onCloseEvent;
    if (IsRewardVideoAvailable()) {
        Log::Info("Admob Show Rewarded Video");
        // Remembers which record belongs to the video on screen, because the reload after closing
        // puts a new one in loadedShowing_.
        shownShowing_ = loadedShowing_;
        rewardedVideo->Show();
        return true;
    }
    Log::Info("Reward based video ad is not ready yet");
    onRewardClose.Invoke();
    return false;
}

// With an ad ready, the events wait for its dismissal handler; otherwise only the close event
// runs, before the return.
bool AdmobController::ShowRewardedInterstitialAd(const CallbackEvent& onCompleteEvent,
                                                 const CallbackEvent& onCloseEvent) {
    onRewardInterstitialComplete = onCompleteEvent;
    onRewardInterstitialClose = onCloseEvent;
    if (rewardedInterstitialAd) {
        rewardedInterstitialAd->Show(
            [](const AdNetwork::Reward& reward) { Log::Info("User Rewarded: " + Number(reward.amount)); });
        return true;
    }
    Log::Info("Rewarded ad is not ready yet.");
    onRewardInterstitialClose.Invoke();
    return false;
}

// ---- the frame step ------------------------------------------------------------------------

void AdmobController::Update() {
    // Without a network the whole step waits: flags and a closed showing keep their state and are
    // handled on the first reachable frame.
    if (!Services::reachability().IsReachable()) return;
    Shared& s = *shared_;
    // The exchange reads and clears in one step, so a flag raised by a handler on another thread
    // cannot be lost between the two. Failures that come before the same frame merge into one
    // retry.
    if (s.interstitialFailedToLoad.exchange(false))
        Invoke([this] { LoadInterstitial(); }, Backoff(s.currentRetryInterstitial));
    if (s.rewardedVideoFailedToLoad.exchange(false))
        Invoke([this] { LoadRewardedVideo(); }, Backoff(s.currentRetryRewardedVideo));
    if (s.isinterstitialclosed.exchange(false)) onIntersitialClose.Invoke();
    // The outcome is the shown video's own: a reward is paid for the showing that earned it, once.
    if (shownShowing_ && shownShowing_->closed) {
        // Moving empties shownShowing_ before any continuation runs: the outcome is settled once,
        // and a continuation that shows another video can store its own record there.
        const std::shared_ptr<RewardShowing> showing = std::move(shownShowing_);
        s.isrewardclose = false;
        s.isrewardcompleted = false;
        // The two outcomes exclude each other: an earned reward does not fire onRewardClose as
        // well.
        if (showing->earned) {
            if (onRewardedComplete.Count() > 0) {
                // A watched reward restarts the interstitial interval, and does so before the
                // continuation, which may itself ask for an interstitial.
                lastTimeShowAds = static_cast<float>(Time::time);
                onRewardedComplete.Invoke();
            }
        } else {
            onRewardClose.Invoke();
        }
    }
}

}  // namespace TovrinMobileAds
