// Shared fixture for the advert and services tests: a fresh world on the fixed clock, the desktop test
// ad network with settings of the test's choosing, a switchable network, recording analytics and a
// scripted remote configuration. Frames are stepped with the ad network's worker caught up in between,
// so every event it raises reaches the main thread by the next frame, exactly as on a quick device.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/services/FakeRemoteConfigClient.h"
#include "engine/services/FixedReachability.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/RecordingAttribution.h"
#include "engine/services/Services.h"
#include "engine/services/TestAdNetwork.h"
#include "harness/SceneHarness.h"
#include "services/ads/AdmobController.h"
#include "services/ads/BridgeController.h"

class AdsTest : public ::testing::Test {
protected:
    using Format = TestAdNetwork::Format;
    using AdmobController = TovrinMobileAds::AdmobController;

    void SetUp() override {
        harness = std::make_unique<SceneHarness>();
        Resources::SetRoot("");
        Tovrin::Bridge::BridgeController::SetAdvertClient(nullptr);
        auto net = std::make_unique<TestAdNetwork>(Quick());
        network = net.get();
        Services::SetAdNetwork(std::move(net));
        auto reach = std::make_unique<FixedReachability>(true);
        reachability = reach.get();
        Services::SetReachability(std::move(reach));
        auto events = std::make_unique<RecordingAnalytics>();
        analytics = events.get();
        Services::SetAnalytics(std::move(events));
        Services::SetAttribution(std::make_unique<RecordingAttribution>());
        auto config = std::make_unique<FakeRemoteConfigClient>();
        remoteConfig = config.get();
        remoteConfig->fetchState = RemoteConfigClient::TaskState::Faulted;
        remoteConfig->fetchStatus = RemoteConfigClient::FetchStatus::Failure;
        Services::SetRemoteConfig(std::move(config));
    }
    void TearDown() override {
        harness.reset();
        Tovrin::Bridge::BridgeController::SetAdvertClient(nullptr);
        Services::Shutdown();
    }

    // Answers every load after half a second; interstitials close after 3 s, videos reward after 5 s.
    static TestAdNetwork::Settings Quick() {
        TestAdNetwork::Settings s;
        s.loadSeconds = 0.5f;
        return s;
    }
    void SetNoFill(std::set<Format> formats, const std::string& message = "No fill.") {
        auto s = network->settings();
        s.noFill = std::move(formats);
        s.failureMessage = message;
        network->SetSettings(s);
    }

    // The ad controller on its own object, with the build's units unless the test changes them first.
    AdmobController* MakeAds(const std::function<void(AdmobController&)>& wire = {}) {
        AdmobController* ads = nullptr;
        harness->Build([&] {
            ads = GameObject::Create("Admob")->AddComponent<AdmobController>();
            ads->bannerId = "test/banner";
            ads->interstitialId = "test/interstitial";
            ads->rewardedVideoId = "test/rewarded";
            ads->rewardedInterstitialId = "";
            ads->testDeviceId = "0123456789abcdef0123456789abcdef";
            ads->isLoadToFaild = true;
            ads->isTestMediation = false;
            if (wire) wire(*ads);
        });
        return ads;
    }

    void Frame() {
        harness->Frames(1);
        network->WaitIdle();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Whole frames covering `s` seconds of the fixed clock.
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.999)); }
    bool StepUntil(const std::function<bool()>& done, double maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    bool Logged(const std::string& fragment) const { return harness->Logged(fragment); }
    int CountLogged(const std::string& fragment) const { return harness->CountLogged(fragment); }

    std::unique_ptr<SceneHarness> harness;
    TestAdNetwork* network = nullptr;
    FixedReachability* reachability = nullptr;
    RecordingAnalytics* analytics = nullptr;
    FakeRemoteConfigClient* remoteConfig = nullptr;
};
