// Shared fixture for the game-flow tests: a fresh harness world on the fixed clock, recording doubles
// for the device services, the nothing-loaded advert client, a fixed local clock and the packaged assets.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Platform.h"
#include "engine/Resources.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/RecordingAttribution.h"
#include "engine/services/RecordingUrlOpener.h"
#include "engine/services/RecordingVibrator.h"
#include "engine/services/Services.h"
#include "harness/SceneHarness.h"
#include "services/ads/BridgeController.h"

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<SceneHarness>();
        auto v = std::make_unique<RecordingVibrator>();
        vibrator = v.get();
        Services::SetVibrator(std::move(v));
        auto a = std::make_unique<RecordingAnalytics>();
        analytics = a.get();
        Services::SetAnalytics(std::move(a));
        auto t = std::make_unique<RecordingAttribution>();
        attribution = t.get();
        Services::SetAttribution(std::move(t));
        auto u = std::make_unique<RecordingUrlOpener>();
        urls = u.get();
        Services::SetUrlOpener(std::move(u));
        Tovrin::Bridge::BridgeController::SetAdvertClient(nullptr);
        Tovrin::Bridge::BridgeController::developerKeys = false;
        SetLocalTime({2024, 3, 10, 12, 0, 0});
        Resources::SetRoot("");
    }
    void TearDown() override {
        harness.reset();
        Tovrin::Bridge::BridgeController::SetAdvertClient(nullptr);
        Tovrin::Bridge::BridgeController::developerKeys = false;
        Platform::SetClockOverride({});
        Resources::SetRoot("");
        Services::Shutdown();
    }

    // The local wall clock the game reads from now on.
    void SetLocalTime(Platform::DateTime t) {
        now = t;
        Platform::SetClockOverride([this] { return now; });
    }

    // A silent clip of `seconds`.
    static std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds) {
        return AudioClip::FromSamples(name, 8000, 1,
                                      std::vector<float>(static_cast<size_t>(seconds * 8000), 0.0f));
    }

    void Frames(int n) { harness->Frames(n); }
    void Seconds(float s) { harness->Seconds(s); }
    bool Logged(const std::string& fragment) const { return harness->Logged(fragment); }
    int CountLogged(const std::string& fragment) const { return harness->CountLogged(fragment); }

    std::unique_ptr<SceneHarness> harness;
    RecordingVibrator* vibrator = nullptr;
    RecordingAnalytics* analytics = nullptr;
    RecordingAttribution* attribution = nullptr;
    RecordingUrlOpener* urls = nullptr;
    Platform::DateTime now;
};
