// Interstitial on request.
#include "ui/OpenAds5s.h"

#include "services/ads/BridgeController.h"

void OpenAds5s::_Open5sAds() {
    if (auto* bridge = Tovrin::Bridge::BridgeController::instance())
        bridge->ShowIntersitialAd(Event);
    else
        Event.Invoke();  // without the services nothing can be shown: carry on as if it had closed
}
