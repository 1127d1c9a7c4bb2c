// The services root: checks the remote-configuration and analytics clients, sends the app-open event,
// fetches the remote configuration once per start and applies it on the main thread: interstitial pacing
// to the ad controller, the ad-free levels here, the promotion content to the cross-promotion target.
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "core/PersistentSingleton.h"
#include "services/config/FileData.h"

namespace Tovrin::CrossPromotion {
class CrossPromotionTarget;
class StoredCrossPromotion;
}  // namespace Tovrin::CrossPromotion

namespace TovrinMobileAds {

class AdmobController;
class CommunityController;
class FacebookController;

class ServiceController : public PersistentSingleton<ServiceController> {
public:
    // Interstitials are asked for only above this stored level until a configuration says otherwise:
    // the packaged "jsonData" says the same, so the first levels play without one.
    static constexpr int kDesignLevelAllowADS = 9;
    static constexpr const char* kLocalDataName = "jsonData";

    ServiceController();
    ~ServiceController() override;

    std::string remoteConfigString = "mobile_ads_android";
    FileData s3Data;
    std::atomic<bool> isloadDataComplete{false};
    std::atomic<int> dependencyStatus{7};
    int levelAllowADS = kDesignLevelAllowADS;
    // Receives the promotion content; the scene builder may wire the promotion controller here.
    // Until then it is the root's own store of the values (storedPromotion()).
    Tovrin::CrossPromotion::CrossPromotionTarget* crossPromotion = nullptr;

    // The components on the services object and its children.
    AdmobController* Admob() const;
    FacebookController* Facebook() const;
    CommunityController* Communnity() const;
    const Tovrin::CrossPromotion::StoredCrossPromotion& storedPromotion() const { return *stored_; }

    void FetchDataAsync();
    void GetData();
    void LoadJsonLocal(const std::string& fileName);

    // The clients' dependency status as a name ("Available", "UnavailableOther"...).
    static std::string DependencyStatusName(int status);

    void Start() override;
    void Update() override;

protected:
    void OnSingletonAwake() override;

private:
    void FetchComplete(int taskState);
    void SetUpAds(const FileData& model);

    std::unique_ptr<Tovrin::CrossPromotion::StoredCrossPromotion> stored_;
};

}  // namespace TovrinMobileAds
