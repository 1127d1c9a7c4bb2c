// Social SDK start-up.
#include "services/config/FacebookController.h"

#include "engine/services/Services.h"

namespace TovrinMobileAds {

// Each awake makes exactly one SDK call: activation is requested only from an SDK already
// initialized.
void FacebookController::Awake() {
    SocialSdk& sdk = Services::socialSdk();
    if (sdk.IsInitialized())
        sdk.ActivateApp();
    else
        sdk.Init();
}

}  // namespace TovrinMobileAds
