// An advert client for tests: adverts are "loaded" on request, and a shown advert ends when the test
// says so, granting the reward or not. Like a real network client, its events arrive on another
// thread and are handed to the main thread's queue, so callbacks run in the next frame. It can also play
// a careless client that calls the game's continuation straight from its own thread, and more than once.
#pragma once
#include <thread>

#include "engine/MainThread.h"
#include "services/ads/AdvertClient.h"

class TestAdvertClient : public TovrinMobileAds::AdvertClient {
public:
    bool interstitialLoaded = false;
    bool rewardedLoaded = false;
    int interstitialRequests = 0;
    int rewardedRequests = 0;
    int bannerShows = 0;
    int bannerHides = 0;
    bool showing = false;
    // How the outcome of a shown advert is reported: through the main thread's queue, as a well-behaved
    // client does, or by calling the continuation on the client's thread.
    enum class Delivery { Queued, OnWorkerThread };
    Delivery delivery = Delivery::Queued;
    // How many times the outcome is reported (a flaky client may report a close twice).
    int reports = 1;

    bool ShowIntersitial(const CallbackEvent& onClosed) override {
        ++interstitialRequests;
        if (!interstitialLoaded || showing) {
            onClosed.Invoke();
            return false;
        }
        interstitialLoaded = false;
        showing = true;
        pendingClosed_ = onClosed;
        pendingRewarded_ = {};
        return true;
    }

    bool ShowRewarded(const CallbackEvent& onRewarded, const CallbackEvent& onClosed) override {
        ++rewardedRequests;
        if (!rewardedLoaded || showing) {
            onClosed.Invoke();
            return false;
        }
        rewardedLoaded = false;
        showing = true;
        pendingRewarded_ = onRewarded;
        pendingClosed_ = onClosed;
        return true;
    }

    bool ShowBanner() override {
        ++bannerShows;
        return false;
    }
    void HideBanner() override { ++bannerHides; }

    // The player closes the advert shown, after watching it through (`earned`) or not. The outcome
    // is posted from a worker thread, as the network's own callbacks would be.
    void Finish(bool earned) {
        if (!showing) return;
        showing = false;
        // An interstitial has no reward: it always ends with its close action.
        CallbackEvent action = earned && pendingRewarded_.Count() > 0 ? pendingRewarded_ : pendingClosed_;
        pendingRewarded_ = {};
        pendingClosed_ = {};
        const int times = reports;
        if (delivery == Delivery::Queued) {
            std::thread([action, times] {
                for (int i = 0; i < times; ++i) MainThread::Post([action] { action.Invoke(); });
            }).join();
        } else {
            std::thread([action, times] {
                for (int i = 0; i < times; ++i) action.Invoke();
            }).join();
        }
    }

private:
    CallbackEvent pendingRewarded_;
    CallbackEvent pendingClosed_;
};
