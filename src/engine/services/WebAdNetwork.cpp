// No adverts in a browser: banners and interstitials never load, so the game goes straight on; a
// rewarded help is confirmed by the player and rewarded at once. Events reach the ad controller on the
// main thread, through the same run-on-main-thread queue as a real client's.
#include "engine/services/WebAdNetwork.h"

#include <utility>

#include "engine/MainThread.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// The answer the page's dialog is waiting to give; one help is asked about at a time.
std::function<void(bool)> g_waiting;

void AskThePage(std::function<void(bool)> answer) {
#ifdef __EMSCRIPTEN__
    if (g_waiting) g_waiting(false);  // a second ask replaces a first one left open
    g_waiting = std::move(answer);
    EM_ASM({
        if (typeof decantAskHelp == 'function')
            decantAskHelp();
        else
            Module._decant_help_answer(1);
    });
#else
    answer(true);  // no page to ask: the help is given
#endif
}

// Never answers a load: nothing shows, nothing is retried.
class NoBanner final : public AdNetwork::BannerView {
public:
    void LoadAd(const AdNetwork::AdRequest&) override {}
    void Show() override {}
    void Hide() override {}
    void Destroy() override {}
};

class NoInterstitial final : public AdNetwork::InterstitialAd {
public:
    void LoadAd(const AdNetwork::AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override {}
};

class AskedHelp final : public AdNetwork::RewardedAd, public std::enable_shared_from_this<AskedHelp> {
public:
    explicit AskedHelp(std::weak_ptr<WebAdNetwork::Ask> ask) : ask_(std::move(ask)) {}
    void LoadAd(const AdNetwork::AdRequest&) override {
        std::weak_ptr<AskedHelp> weak = shared_from_this();
        MainThread::Post([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->loaded_ = true;
            if (self->OnAdLoaded) self->OnAdLoaded();
        });
    }
    bool IsLoaded() const override { return loaded_ && !asking_; }
    void Show() override {
        auto ask = ask_.lock();
        if (!ask || !IsLoaded()) {
            if (OnAdFailedToShow) OnAdFailedToShow("The help cannot be asked for now.");
            return;
        }
        asking_ = true;
        loaded_ = false;
        std::weak_ptr<AskedHelp> weak = shared_from_this();
        (*ask)([weak](bool take) {
            auto self = weak.lock();
            if (!self) return;
            self->asking_ = false;
            if (take && self->OnUserEarnedReward) self->OnUserEarnedReward({"Reward", 1.0});
            if (self->OnAdClosed) self->OnAdClosed();
        });
    }

private:
    std::weak_ptr<WebAdNetwork::Ask> ask_;
    bool loaded_ = false, asking_ = false;
};

}  // namespace

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE void decant_help_answer(int take) {
    WebAdNetwork::Answered(take != 0);
}
#endif

WebAdNetwork::WebAdNetwork() : WebAdNetwork(Ask(AskThePage)) {}

WebAdNetwork::WebAdNetwork(Ask ask) : ask_(std::make_shared<Ask>(std::move(ask))) {}

WebAdNetwork::~WebAdNetwork() = default;

void WebAdNetwork::Answered(bool take) {
    auto answer = std::move(g_waiting);
    g_waiting = nullptr;
    if (answer) answer(take);
}

void WebAdNetwork::SetiOSAppPauseOnBackground(bool) {}

void WebAdNetwork::SetRequestConfiguration(const RequestConfiguration& configuration) {
    configuration_ = configuration;
}

AdNetwork::RequestConfiguration WebAdNetwork::requestConfiguration() const {
    return configuration_;
}

void WebAdNetwork::Initialize(std::function<void(const AdapterStatusMap& statuses)> onComplete) {
    if (!onComplete) return;
    MainThread::Post([onComplete = std::move(onComplete)] {
        onComplete({{"Decant.Browser", {AdapterState::Ready, "No adverts: helps are confirmed and given"}}});
    });
}

void WebAdNetwork::RunOnMainThread(std::function<void()> action) {
    if (action) MainThread::Post(std::move(action));
}

std::shared_ptr<AdNetwork::BannerView> WebAdNetwork::CreateBannerView(const std::string&, AdSize,
                                                                      AdPosition) {
    return std::make_shared<NoBanner>();
}

std::shared_ptr<AdNetwork::InterstitialAd> WebAdNetwork::CreateInterstitial(const std::string&) {
    return std::make_shared<NoInterstitial>();
}

std::shared_ptr<AdNetwork::RewardedAd> WebAdNetwork::CreateRewardedAd(const std::string&) {
    return std::make_shared<AskedHelp>(ask_);
}

void WebAdNetwork::LoadRewardedInterstitialAd(const std::string&, const AdRequest&,
                                              RewardedInterstitialLoaded onLoaded) {
    if (!onLoaded) return;
    MainThread::Post(
        [onLoaded] { onLoaded(nullptr, "There are no rewarded interstitials in the browser."); });
}

void WebAdNetwork::OpenMediationTestSuite() {}

void WebAdNetwork::OnMediationTestSuiteDismissed(std::function<void()>) {}
