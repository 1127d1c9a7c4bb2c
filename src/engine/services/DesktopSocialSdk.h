// Desktop social SDK: there is no social network on the desktop, so it only notes what was asked.
#pragma once
#include <atomic>

#include "engine/services/SocialSdk.h"

class DesktopSocialSdk : public SocialSdk {
public:
    bool IsInitialized() const override { return initialized_; }
    void Init() override;
    void ActivateApp() override;

private:
    std::atomic<bool> initialized_{false};
};
