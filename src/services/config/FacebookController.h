// Starts the social SDK with the services: activates the app when the SDK is already up, else starts it.
#pragma once
#include "engine/Component.h"

namespace TovrinMobileAds {

class FacebookController : public Component {
public:
    void Awake() override;
};

}  // namespace TovrinMobileAds
