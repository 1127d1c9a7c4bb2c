// What the bridge asks for adverts. The ad controller implements it on top of the ad network; until an
// ad controller exists the nothing-loaded client answers every request.
#pragma once
#include "core/CallbackEvent.h"

namespace TovrinMobileAds {

class AdvertClient {
public:
    virtual ~AdvertClient() = default;
    // Shows an interstitial if one is ready; `onClosed` fires once: at once when nothing is shown,
    // otherwise on the main thread after the advert was closed.
    virtual bool ShowIntersitial(const CallbackEvent& onClosed) = 0;
    // Shows a rewarded video if one is ready; `onRewarded` fires once on the main thread when the
    // reward was earned, `onClosed` instead when the video was closed without it (or at once when
    // nothing could be shown).
    virtual bool ShowRewarded(const CallbackEvent& onRewarded, const CallbackEvent& onClosed) = 0;
    // True when a loaded banner is now on screen.
    virtual bool ShowBanner() { return false; }
    virtual void HideBanner() {}
};

class NothingLoadedClient final : public AdvertClient {
public:
    bool ShowIntersitial(const CallbackEvent& onClosed) override {
        onClosed.Invoke();
        return false;
    }
    bool ShowRewarded(const CallbackEvent&, const CallbackEvent& onClosed) override {
        onClosed.Invoke();
        return false;
    }
};

}  // namespace TovrinMobileAds
