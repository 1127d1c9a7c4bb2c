// Test adverts for the desktop. Loads wait on the frame clock (unscaled, so tests step frames), then
// their answer is raised on the worker thread; shows and closes are driven by the overlay's frame.
#include "engine/services/TestAdNetwork.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Time.h"
#include "engine/services/TestAdOverlay.h"
#include "engine/services/WorkerPool.h"

namespace {
using Format = TestAdNetwork::Format;

// These words are also the ones accepted in the DECANT_ADS_NO_FILL list, so changing one changes
// that setting.
const char* FormatName(Format f) {
    switch (f) {
        case Format::Banner:
            return "banner";
        case Format::Interstitial:
            return "interstitial";
        case Format::Rewarded:
            return "rewarded";
        case Format::RewardedInterstitial:
            return "rewarded_interstitial";
    }
    return "";
}

// An unset or empty variable gives no value silently, and a malformed one gives none with a
// warning. Either way the caller keeps the setting it had.
std::optional<float> Seconds(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    char* end = nullptr;
    const float f = std::strtof(v, &end);
    // The end check refuses trailing text such as "5s" and words with no number at all. The finite
    // check is needed for NaN, which would pass both range comparisons. Exactly 0 and 3600 are
    // accepted.
    if (!end || *end != '\0' || !std::isfinite(f) || f < 0 || f > 3600) {
        Log::Warning(std::string(name) + " should be a number of seconds from 0 to 3600; ignored.");
        return std::nullopt;
    }
    return f;
}
}  // namespace

// ---- settings ------------------------------------------------------------------------------

TestAdNetwork::Settings TestAdNetwork::Settings::Instant() {
    // With zero seconds a load is answered without waiting for a frame, and a show finishes and
    // closes inside Begin.
    Settings s;
    s.loadSeconds = 0;
    s.interstitialSeconds = 0;
    s.rewardedSeconds = 0;
    s.autoClose = true;
    return s;
}

TestAdNetwork::Settings TestAdNetwork::Settings::FromEnvironment() {
    return FromEnvironment(Settings());
}

// Later steps win. "instant" replaces the whole of base, including its no-fill set and failure
// message, and the single variables are applied on top. For example, "instant" with
// DECANT_ADS_REWARDED_SECONDS=5 still closes by itself, but after five seconds.
TestAdNetwork::Settings TestAdNetwork::Settings::FromEnvironment(const Settings& base) {
    Settings s = base;
    if (const char* mode = std::getenv("DECANT_ADS"); mode && *mode) {
        if (std::string(mode) == "instant")
            s = Instant();
        else
            Log::Warning("DECANT_ADS knows only \"instant\"; ignored.");
    }
    if (auto v = Seconds("DECANT_ADS_LOAD_SECONDS")) s.loadSeconds = *v;
    if (auto v = Seconds("DECANT_ADS_INTERSTITIAL_SECONDS")) s.interstitialSeconds = *v;
    if (auto v = Seconds("DECANT_ADS_REWARDED_SECONDS")) s.rewardedSeconds = *v;
    if (const char* v = std::getenv("DECANT_ADS_FAILURE"); v && *v) s.failureMessage = v;
    // Only "1" turns this on. Another non-empty value turns it off, even after "instant" turned it
    // on.
    if (const char* v = std::getenv("DECANT_ADS_AUTOCLOSE"); v && *v) s.autoClose = std::string(v) == "1";
    // Adds to the formats already in base rather than replacing them. Words are not trimmed, so in
    // "banner, rewarded" the second one starts with a space and is reported as unknown.
    if (const char* v = std::getenv("DECANT_ADS_NO_FILL"); v && *v) {
        std::stringstream list(v);
        for (std::string word; std::getline(list, word, ',');) {
            bool known = false;
            for (Format f :
                 {Format::Banner, Format::Interstitial, Format::Rewarded, Format::RewardedInterstitial}) {
                if (word == FormatName(f) || word == "all") {
                    s.noFill.insert(f);
                    known = true;
                }
            }
            if (!known) Log::Warning("DECANT_ADS_NO_FILL: unknown format \"" + word + "\" ignored.");
        }
    }
    return s;
}

// ---- the shared core: settings, pending loads, the advert on screen, the worker ------------------

struct TestAdNetwork::Core : std::enable_shared_from_this<TestAdNetwork::Core> {
    // The values index the kinds and titles tables in Begin, so the order must match there.
    enum class Kind { Interstitial, Rewarded, RewardedInterstitial, MediationTest };
    // What a shown advert raises, each on the worker thread.
    struct Show {
        Kind kind;
        std::string adUnitId;
        // Each may be empty, in which case that event is not raised.
        std::function<void()> presented, earned, closed;
        float elapsed = 0;
        // Set when the countdown ends, so that earned is raised once although Refresh keeps
        // running while the advert stays open.
        bool playedThrough = false;
    };
    struct Pending {
        Format format;
        float remaining;
        std::function<void(bool filled, const std::string& message)> answer;
    };
    // Owned by the banner and watched by Core through a weak pointer. The flags are atomic because
    // a load answer sets loaded on the worker thread while Tick reads it on the main thread.
    struct BannerState {
        std::atomic<bool> loaded{false}, shown{false}, destroyed{false};
        std::string adUnitId;
    };

    // The constructing thread is taken as the main thread for every later check, so a Core has to
    // be made there.
    explicit Core(Settings s) : settings(std::move(s)), mainThread(std::this_thread::get_id()) {}

    // Hands `event` to the worker thread.
    void Raise(std::function<void()> event) {
        {
            // Counted before posting, so WaitIdle cannot see zero while this event is still on its
            // way to the worker.
            std::lock_guard<std::mutex> lock(mutex);
            ++inFlight;
        }
        // The job holds a plain pointer to Core, so the worker has to be stopped before Core goes
        // away. The event runs without the mutex, which lets a callback start another load, and
        // the count drops only after the callback has returned.
        worker.Post([this, event = std::move(event)] {
            if (event) event();
            std::lock_guard<std::mutex> lock(mutex);
            --inFlight;
            idle.notify_all();
        });
    }

    // Answers at once when the load time is zero; otherwise queues the load for Tick to count
    // down. In both cases the answer arrives on the worker thread, not inside this call.
    void ScheduleLoad(Format format, const std::string& adUnitId,
                      std::function<void(bool, const std::string&)> answer) {
        const bool onMain = std::this_thread::get_id() == mainThread;
        float wait = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The frame clock is read on the main thread only; a load asked for elsewhere is
            // recorded with time -1.
            loads.push_back({format, adUnitId, onMain ? Time::time : -1.0});
            wait = settings.loadSeconds;
            // The answer is moved away only when there is a wait, so it is still intact for the
            // immediate branch below. That branch runs after the lock is released, because Answer
            // takes the same non-recursive mutex.
            if (wait > 0) pending.push_back({format, wait, std::move(answer)});
        }
        if (wait <= 0) Answer(format, std::move(answer));
        // Frames reach Tick through the overlay, so a queued load needs one in order to count
        // down.
        EnsureOverlay();
    }

    // Whether the load fills is decided here and not when it was requested, so a settings change
    // during the wait affects the outcome. Both values are copied, and the callback then works
    // without the lock.
    void Answer(Format format, std::function<void(bool, const std::string&)> answer) {
        bool filled;
        std::string message;
        {
            std::lock_guard<std::mutex> lock(mutex);
            filled = settings.noFill.count(format) == 0;
            message = settings.failureMessage;
        }
        Raise([answer = std::move(answer), filled, message] { answer(filled, message); });
    }

    // Main thread only: the overlay is an engine object. Made again if a world reset took it.
    void EnsureOverlay() {
        if (std::this_thread::get_id() != mainThread) return;
        if (overlay.get()) return;
        TestAdOverlay* o = TestAdOverlay::Create();
        // The overlay gets weak links, so it does not keep Core alive, and a frame or a press
        // after Core is gone does nothing.
        std::weak_ptr<Core> weak = weak_from_this();
        o->onFrame = [weak](float dt) {
            if (auto core = weak.lock()) core->Tick(dt);
        };
        o->onClose = [weak] {
            if (auto core = weak.lock()) core->Close();
        };
        overlay = o;
    }

    // One full-screen advert at a time: false means another is open and this one was dropped with
    // none of its callbacks raised. Call on the main thread.
    bool Begin(Show show) {
        if (showing) return false;
        showing = std::move(show);
        EnsureOverlay();
        static const char* kinds[] = {"Interstitial", "Rewarded video", "Rewarded interstitial", "Mediation"};
        static const char* titles[] = {"Test interstitial", "Test rewarded video",
                                       "Test rewarded interstitial", "Mediation test suite"};
        const int k = static_cast<int>(showing->kind);
        if (TestAdOverlay* o = overlay.get()) o->ShowFullScreen(kinds[k], titles[k], showing->adUnitId);
        // Posted before Refresh, which may post earned and closed straight away when the advert
        // has no length.
        if (showing->presented) Raise(showing->presented);
        // Fills in the countdown without waiting for a frame. With a zero length and autoClose it
        // also closes the advert, so showing can already be empty when Begin returns true.
        Refresh(0);
        return true;
    }

    // Main thread: one frame of the advert on screen.
    void Refresh(float dt) {
        if (!showing) return;
        Show& s = *showing;
        s.elapsed += dt;
        float length = 0, cdSeconds = 0;
        {
            // Read anew at each refresh, so changed settings apply to an advert already on screen.
            std::lock_guard<std::mutex> lock(mutex);
            length = s.kind == Kind::Interstitial ? settings.interstitialSeconds : settings.rewardedSeconds;
            cdSeconds = length;
        }
        // The mediation screen has no running time, so it counts as done from its first refresh.
        if (s.kind == Kind::MediationTest) length = 0;
        // With a length of 5 and 1.2 seconds elapsed, 3.8 remain: the text shows 4, rounded up,
        // and the progress is 0.24. Rounding up keeps the text from reaching 0 before the advert
        // is done.
        const float remaining = std::max(0.0f, length - s.elapsed);
        const bool done = remaining <= 0;
        // Comes before the automatic close below, so the reward is posted ahead of the closed
        // event.
        if (done && !s.playedThrough) {
            s.playedThrough = true;
            if (s.earned) Raise(s.earned);
        }
        TestAdOverlay* o = overlay.get();
        if (o) {
            const int whole = static_cast<int>(std::ceil(remaining));
            // A zero length shows a full bar and avoids dividing by zero.
            const float progress = cdSeconds > 0 ? std::min(1.0f, s.elapsed / cdSeconds) : 1.0f;
            switch (s.kind) {
                case Kind::Interstitial:
                    o->SetCountdown(done ? "Thanks for watching" : "Close in " + std::to_string(whole),
                                    progress);
                    // An interstitial cannot be closed before its countdown ends, and PressClose
                    // obeys this as well.
                    o->SetCloseVisible(done);
                    break;
                case Kind::Rewarded:
                case Kind::RewardedInterstitial:
                    o->SetCountdown(done ? "Reward earned" : "Reward in " + std::to_string(whole), progress);
                    o->SetCloseVisible(true);  // closing early is allowed; it earns nothing
                    break;
                case Kind::MediationTest:
                    o->SetCountdown("Decant test network: ready", 1.0f);
                    o->SetCloseVisible(true);
                    break;
            }
        }
        // Copied out so the mutex is free again before Close, whose Raise locks it.
        bool autoClose;
        {
            std::lock_guard<std::mutex> lock(mutex);
            autoClose = settings.autoClose;
        }
        // Has to stay the last step: Close resets showing, which leaves the reference s pointing
        // at a destroyed Show.
        if (done && autoClose) Close();
    }

    // The overlay's close button, the automatic close and PressClose all end here. A repeated call
    // finds nothing showing and returns, so closed is raised once per show. Closing early raises
    // no reward, since that comes from Refresh alone.
    void Close() {
        if (!showing) return;
        // Copied first because the reset destroys the Show that holds it.
        std::function<void()> closed = showing->closed;
        showing.reset();
        if (TestAdOverlay* o = overlay.get()) o->HideFullScreen();
        if (closed) Raise(std::move(closed));
    }

    // Runs once per overlay frame: loads first, then the open advert, then the banner. Due loads
    // are gathered under the lock and answered after it, as Answer locks the same mutex.
    void Tick(float dt) {
        std::vector<Pending> due;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto it = pending.begin(); it != pending.end();) {
                // A 0.5 second wait with frames of 0.2 leaves 0.3, then 0.1, then falls below
                // zero, so it is answered on the third frame.
                it->remaining -= dt;
                if (it->remaining <= 0) {
                    due.push_back(std::move(*it));
                    it = pending.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& d : due) Answer(d.format, std::move(d.answer));
        Refresh(dt);
        // The banner shows while the last one asked to show is loaded and not hidden or destroyed.
        if (TestAdOverlay* o = overlay.get()) {
            // Once the banner object has been released, the weak pointer is empty and the banner
            // counts as hidden.
            auto b = banner.lock();
            const bool visible = b && b->loaded && b->shown && !b->destroyed;
            // The overlay is touched only when visibility changes, not on every frame.
            if (visible != o->bannerShowing()) o->SetBannerVisible(visible, b ? b->adUnitId : "");
        }
    }

    // Guards the fields from inFlight to loads. Callbacks and the functions that lock it again
    // must be called with it released.
    mutable std::mutex mutex;
    mutable std::condition_variable idle;
    // Events posted or running whose callback has not yet returned; WaitIdle waits for zero.
    int inFlight = 0;
    Settings settings;
    RequestConfiguration configuration;
    bool pauseOnBackground = false;
    std::vector<Pending> pending;
    // Grows by one for each load requested, whatever its outcome.
    std::vector<LoadRecord> loads;
    // Main thread only from here.
    const std::thread::id mainThread;
    std::optional<Show> showing;
    // Holds one banner: showing another replaces it.
    std::weak_ptr<BannerState> banner;
    std::function<void()> mediationDismissed;
    Handle<TestAdOverlay> overlay;
    WorkerPool worker{1};  // last: stopped first
};

// ---- advert objects ------------------------------------------------------------------------

namespace {
using Core = TestAdNetwork::Core;

// Needs to be held by a shared_ptr, since LoadAd calls shared_from_this. The link to Core is weak,
// so a banner kept after the network is gone does nothing on load.
class TestBanner final : public AdNetwork::BannerView, public std::enable_shared_from_this<TestBanner> {
public:
    TestBanner(std::weak_ptr<Core> core, std::string adUnitId) : core_(std::move(core)) {
        state_->adUnitId = std::move(adUnitId);
    }
    void LoadAd(const AdNetwork::AdRequest&) override {
        auto core = core_.lock();
        if (!core || state_->destroyed) return;
        // A waiting load does not keep the banner alive. If the banner is released or destroyed
        // meanwhile, the answer is dropped without a callback.
        std::weak_ptr<TestBanner> self = shared_from_this();
        core->ScheduleLoad(Format::Banner, state_->adUnitId, [self](bool filled, const std::string& message) {
            auto b = self.lock();
            if (!b || b->state_->destroyed) return;
            // Set before the callbacks run. A reload that fails clears it, so a visible banner
            // disappears on the next frame.
            b->state_->loaded = filled;
            if (filled && b->OnAdLoaded) b->OnAdLoaded();
            if (!filled && b->OnAdFailedToLoad) b->OnAdFailedToLoad(message);
        });
    }
    // May be called before the load has finished: the next Tick that finds the banner both loaded
    // and shown displays it.
    void Show() override {
        state_->shown = true;
        if (auto core = core_.lock()) {
            core->banner = state_;
            core->EnsureOverlay();
        }
    }
    void Hide() override { state_->shown = false; }
    // Permanent, since nothing clears the flag: later loads are ignored and the banner leaves the
    // screen on the next frame.
    void Destroy() override { state_->destroyed = true; }

private:
    std::weak_ptr<Core> core_;
    std::shared_ptr<Core::BannerState> state_ = std::make_shared<Core::BannerState>();
};

class TestInterstitial final : public AdNetwork::InterstitialAd,
                               public std::enable_shared_from_this<TestInterstitial> {
public:
    TestInterstitial(std::weak_ptr<Core> core, std::string adUnitId)
        : core_(std::move(core)), adUnitId_(std::move(adUnitId)) {}
    void LoadAd(const AdNetwork::AdRequest&) override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        std::weak_ptr<TestInterstitial> self = shared_from_this();
        core->ScheduleLoad(Format::Interstitial, adUnitId_, [self](bool filled, const std::string& message) {
            auto ad = self.lock();
            if (!ad || ad->destroyed_) return;
            ad->loaded_ = filled;
            if (filled && ad->OnAdLoaded) ad->OnAdLoaded();
            if (!filled && ad->OnAdFailedToLoad) ad->OnAdFailedToLoad(message);
        });
    }
    bool IsLoaded() const override { return loaded_ && !destroyed_; }
    // Returns without a callback when the advert is not loaded, unlike the rewarded format, which
    // reports the failure.
    void Show() override {
        auto core = core_.lock();
        if (!core || !IsLoaded()) return;
        std::weak_ptr<TestInterstitial> self = shared_from_this();
        // An interstitial raises only its closed event, so presented and earned are left empty.
        Core::Show show{Core::Kind::Interstitial, adUnitId_, {}, {}, [self] {
                            auto ad = self.lock();
                            if (ad && ad->OnAdClosed) ad->OnAdClosed();
                        }};
        // The load is used up only if the show was accepted. After a refusal the advert is still
        // loaded and can be tried again.
        if (core->Begin(std::move(show))) loaded_ = false;
    }
    void Destroy() override { destroyed_ = true; }

private:
    std::weak_ptr<Core> core_;
    std::string adUnitId_;
    std::atomic<bool> loaded_{false}, destroyed_{false};
};

class TestRewarded final : public AdNetwork::RewardedAd, public std::enable_shared_from_this<TestRewarded> {
public:
    TestRewarded(std::weak_ptr<Core> core, std::string adUnitId)
        : core_(std::move(core)), adUnitId_(std::move(adUnitId)) {}
    void LoadAd(const AdNetwork::AdRequest&) override {
        auto core = core_.lock();
        if (!core) return;
        std::weak_ptr<TestRewarded> self = shared_from_this();
        core->ScheduleLoad(Format::Rewarded, adUnitId_, [self](bool filled, const std::string& message) {
            auto ad = self.lock();
            if (!ad) return;
            ad->loaded_ = filled;
            if (filled && ad->OnAdLoaded) ad->OnAdLoaded();
            if (!filled && ad->OnAdFailedToLoad) ad->OnAdFailedToLoad(message);
        });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        auto core = core_.lock();
        if (!core) return;
        auto self = shared_from_this();
        // Builds a job that holds the advert strongly, so the failure is reported even if the
        // caller lets go of it. The text is kept as a bare pointer, so pass string literals.
        auto failed = [self](const char* why) {
            return [self, why] {
                if (self->OnAdFailedToShow) self->OnAdFailedToShow(why);
            };
        };
        if (!loaded_) return core->Raise(failed("The advert is not loaded."));
        std::weak_ptr<TestRewarded> weak = self;
        Core::Show show{Core::Kind::Rewarded,
                        adUnitId_,
                        {},
                        [weak] {
                            // Raised when the countdown ends, not when the advert closes. The
                            // reward is always one "Reward".
                            auto ad = weak.lock();
                            if (ad && ad->OnUserEarnedReward) ad->OnUserEarnedReward({"Reward", 1.0});
                        },
                        [weak] {
                            auto ad = weak.lock();
                            if (ad && ad->OnAdClosed) ad->OnAdClosed();
                        }};
        // Begin refuses only when another advert is open, which is why that is the reason given.
        if (core->Begin(std::move(show)))
            loaded_ = false;
        else
            core->Raise(failed("Another advert is showing."));
    }

private:
    std::weak_ptr<Core> core_;
    std::string adUnitId_;
    std::atomic<bool> loaded_{false};
};

// Made once a load has filled, so it has no loading state of its own, and it can be shown one
// time.
class TestRewardedInterstitial final : public AdNetwork::RewardedInterstitialAd,
                                       public std::enable_shared_from_this<TestRewardedInterstitial> {
public:
    TestRewardedInterstitial(std::weak_ptr<Core> core, std::string adUnitId)
        : core_(std::move(core)), adUnitId_(std::move(adUnitId)) {}
    void Show(std::function<void(const AdNetwork::Reward&)> onUserEarnedReward) override {
        auto core = core_.lock();
        if (!core) return;
        auto self = shared_from_this();
        auto failed = [self](const char* why) {
            return [self, why] {
                if (self->OnAdFailedToPresentFullScreenContent)
                    self->OnAdFailedToPresentFullScreenContent(why);
            };
        };
        // Nothing clears used_ again, so another show needs a new object from
        // LoadRewardedInterstitialAd.
        if (used_) return core->Raise(failed("The advert was already shown."));
        std::weak_ptr<TestRewardedInterstitial> weak = self;
        Core::Show show{Core::Kind::RewardedInterstitial, adUnitId_,
                        [weak] {
                            auto ad = weak.lock();
                            if (!ad) return;
                            if (ad->OnAdDidPresentFullScreenContent) ad->OnAdDidPresentFullScreenContent();
                            if (ad->OnPaidEvent) ad->OnPaidEvent({0, "USD"});
                        },
                        [onUserEarnedReward] {
                            // Holds its own copy of the callback and not the advert, so the reward
                            // arrives even if the advert is released during the show. The
                            // presented and dismissed events are skipped in that case.
                            if (onUserEarnedReward) onUserEarnedReward({"Reward", 1.0});
                        },
                        [weak] {
                            auto ad = weak.lock();
                            if (ad && ad->OnAdDidDismissFullScreenContent)
                                ad->OnAdDidDismissFullScreenContent();
                        }};
        if (core->Begin(std::move(show)))
            used_ = true;
        else
            core->Raise(failed("Another advert is showing."));
    }

private:
    std::weak_ptr<Core> core_;
    std::string adUnitId_;
    bool used_ = false;
};
}  // namespace

// ---- the client ----------------------------------------------------------------------------

TestAdNetwork::TestAdNetwork() : TestAdNetwork(Settings::FromEnvironment()) {}

// Construct on the main thread, because Core records the current thread as such.
TestAdNetwork::TestAdNetwork(Settings settings) : core_(std::make_shared<Core>(std::move(settings))) {}

TestAdNetwork::~TestAdNetwork() {
    // First, because the worker's jobs use Core through a plain pointer.
    core_->worker.Shutdown();
    // The overlay is an engine object and is removed on the main thread only. Its callbacks are
    // cleared before Destroy, so a further frame or press does not reach this network.
    if (std::this_thread::get_id() == core_->mainThread) {
        if (TestAdOverlay* o = core_->overlay.get()) {
            o->onFrame = nullptr;
            o->onClose = nullptr;
            GameObject::Destroy(o->gameObject());
        }
    }
}

void TestAdNetwork::SetiOSAppPauseOnBackground(bool pause) {
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->pauseOnBackground = pause;
}

void TestAdNetwork::SetRequestConfiguration(const RequestConfiguration& configuration) {
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->configuration = configuration;
}

AdNetwork::RequestConfiguration TestAdNetwork::requestConfiguration() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->configuration;
}

void TestAdNetwork::Initialize(std::function<void(const AdapterStatusMap& statuses)> onComplete) {
    if (!onComplete) return;
    // The result arrives on the worker thread, so a handler that touches engine objects should go
    // through RunOnMainThread.
    core_->Raise([onComplete = std::move(onComplete)] {
        onComplete({{"Decant.TestAdNetwork", {AdapterState::Ready, "Test adverts drawn by the game"}}});
    });
}

void TestAdNetwork::RunOnMainThread(std::function<void()> action) {
    if (action) MainThread::Post(std::move(action));
}

std::shared_ptr<AdNetwork::BannerView> TestAdNetwork::CreateBannerView(const std::string& adUnitId, AdSize,
                                                                       AdPosition) {
    return std::make_shared<TestBanner>(core_, adUnitId);
}

std::shared_ptr<AdNetwork::InterstitialAd> TestAdNetwork::CreateInterstitial(const std::string& adUnitId) {
    return std::make_shared<TestInterstitial>(core_, adUnitId);
}

std::shared_ptr<AdNetwork::RewardedAd> TestAdNetwork::CreateRewardedAd(const std::string& adUnitId) {
    return std::make_shared<TestRewarded>(core_, adUnitId);
}

void TestAdNetwork::LoadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest&,
                                               RewardedInterstitialLoaded onLoaded) {
    // The waiting answer must not keep Core alive: Core stores that answer in pending, and a
    // strong pointer would form a cycle.
    std::weak_ptr<Core> weak = core_;
    core_->ScheduleLoad(Format::RewardedInterstitial, adUnitId,
                        [weak, adUnitId, onLoaded](bool filled, const std::string& message) {
                            if (!onLoaded) return;
                            // The advert object is created here, on the worker thread, and handed
                            // to the callback. On failure the callback gets null and the failure
                            // message.
                            if (filled)
                                onLoaded(std::make_shared<TestRewardedInterstitial>(weak, adUnitId), "");
                            else
                                onLoaded(nullptr, message);
                        });
}

void TestAdNetwork::OpenMediationTestSuite() {
    // May be asked for from the worker (right after initialisation): the screen opens on the main thread.
    std::weak_ptr<Core> weak = core_;
    MainThread::Post([weak] {
        auto core = weak.lock();
        if (!core) return;
        // The dismissal handler is copied when the screen opens, so one set later applies to the
        // next opening. If another advert is open, the request is dropped.
        core->Begin({Core::Kind::MediationTest, "", {}, {}, core->mediationDismissed});
    });
}

void TestAdNetwork::OnMediationTestSuiteDismissed(std::function<void()> handler) {
    // Stored without the lock, so call it on the main thread, where the field is read.
    core_->mediationDismissed = std::move(handler);
}

TestAdNetwork::Settings TestAdNetwork::settings() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->settings;
}

void TestAdNetwork::SetSettings(const Settings& settings) {
    std::lock_guard<std::mutex> lock(core_->mutex);
    // Loads already queued keep the wait they started with, while their fill result and the length
    // of an open advert follow the new values.
    core_->settings = settings;
}

bool TestAdNetwork::pauseOnBackground() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->pauseOnBackground;
}

std::vector<TestAdNetwork::LoadRecord> TestAdNetwork::loads() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->loads;
}

// Counts requests, so loads still waiting and loads that failed are included. It works on the copy
// that loads() makes under the lock.
int TestAdNetwork::LoadCount(Format format) const {
    int n = 0;
    for (const auto& l : loads()) n += l.format == format ? 1 : 0;
    return n;
}

// Reads main-thread state without a lock, as do the overlay queries below.
bool TestAdNetwork::showing() const {
    return core_->showing.has_value();
}

bool TestAdNetwork::closeVisible() const {
    TestAdOverlay* o = core_->overlay.get();
    return showing() && o && o->closeVisible();
}

bool TestAdNetwork::bannerShowing() const {
    TestAdOverlay* o = core_->overlay.get();
    return o && o->bannerShowing();
}

std::string TestAdNetwork::countdownText() const {
    TestAdOverlay* o = core_->overlay.get();
    return o ? o->countdownText() : std::string();
}

// Acts like a player's press: it is refused while the close button is hidden, for example during
// an interstitial's countdown. The closed event then follows on the worker, so use WaitIdle before
// checking its effects.
bool TestAdNetwork::PressClose() {
    if (!closeVisible()) return false;
    core_->Close();
    return true;
}

// Waits for events already handed to the worker, not for loads still counting down, which need
// frames. Calling it from one of those events would wait for itself.
void TestAdNetwork::WaitIdle() const {
    std::unique_lock<std::mutex> lock(core_->mutex);
    core_->idle.wait(lock, [this] { return core_->inFlight == 0; });
}

TestAdOverlay* TestAdNetwork::overlay() const {
    return core_->overlay.get();
}
