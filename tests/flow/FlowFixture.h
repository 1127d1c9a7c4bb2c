// Shared fixture for the game-flow tests: a fresh harness world on the fixed clock, recording doubles
// for the device services, the nothing-loaded advert client, a fixed local clock and the packaged assets.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Platform.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/services/FakeRemoteConfigClient.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/RecordingAttribution.h"
#include "engine/services/RecordingUrlOpener.h"
#include "engine/services/RecordingVibrator.h"
#include "engine/services/Services.h"
#include "engine/services/TestAdNetwork.h"
#include "harness/SceneHarness.h"
#include "services/ads/BridgeController.h"

class FlowTest : public ::testing::Test {
protected:
    // Hands a fresh double of type T to `set` (a service registry's setter) and keeps a view of it.
    template <class T, class Setter>
    static T* Install(Setter set) {
        auto owned = std::make_unique<T>();
        T* view = owned.get();
        set(std::move(owned));
        return view;
    }

    void SetUp() override {
        harness = std::make_unique<SceneHarness>();
        vibrator = Install<RecordingVibrator>(&Services::SetVibrator);
        analytics = Install<RecordingAnalytics>(&Services::SetAnalytics);
        attribution = Install<RecordingAttribution>(&Services::SetAttribution);
        urls = Install<RecordingUrlOpener>(&Services::SetUrlOpener);
        // No configuration arrives unless a test serves one; the test ad network keeps its defaults
        // whatever the environment says.
        remoteConfig = Install<FakeRemoteConfigClient>(&Services::SetRemoteConfig);
        remoteConfig->fetchState = RemoteConfigClient::TaskState::Faulted;
        remoteConfig->fetchStatus = RemoteConfigClient::FetchStatus::Failure;
        auto ads = std::make_unique<TestAdNetwork>(TestAdNetwork::Settings{});
        adNetwork = ads.get();
        Services::SetAdNetwork(std::move(ads));
        // Each frame ends with the ad network's worker caught up, so its events reach the next frame.
        World::Get().frameEndHooks.push_back([net = adNetwork] { net->WaitIdle(); });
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
    // Objects by name, hidden ones too.
    static GameObject* Find(const std::string& name) {
        for (GameObject* root : World::Get().roots())
            if (GameObject* o = FindIn(root, name)) return o;
        return nullptr;
    }
    static GameObject* FindIn(GameObject* obj, const std::string& name) {
        if (obj->name == name) return obj;
        for (GameObject* c : obj->children())
            if (GameObject* o = FindIn(c, name)) return o;
        return nullptr;
    }
    // A tap in the middle of a UI object, and two frames for it to be answered.
    void Tap(GameObject* obj) {
        Vec2 c[4];
        RectTransform::Of(obj)->GetScreenCorners(c);
        harness->TapScreen((c[0] + c[2]) * 0.5f);
        Frames(2);
    }
    void Seconds(float s) { harness->Seconds(s); }
    bool Logged(const std::string& fragment) const { return harness->Logged(fragment); }
    int CountLogged(const std::string& fragment) const { return harness->CountLogged(fragment); }

    std::unique_ptr<SceneHarness> harness;
    RecordingVibrator* vibrator = nullptr;
    RecordingAnalytics* analytics = nullptr;
    RecordingAttribution* attribution = nullptr;
    RecordingUrlOpener* urls = nullptr;
    FakeRemoteConfigClient* remoteConfig = nullptr;
    TestAdNetwork* adNetwork = nullptr;
    Platform::DateTime now;
};
