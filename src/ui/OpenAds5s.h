// An entry point that asks for an interstitial advert and passes its own event on as the advert's
// closed event (run at once when none is shown).
#pragma once
#include "core/CallbackEvent.h"
#include "engine/Component.h"

class OpenAds5s : public Component {
public:
    // ---- design time ----
    CallbackEvent Event;

    void _Open5sAds();
};
