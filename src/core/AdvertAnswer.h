// How a request for a rewarded video ended without its reward, so the screen can say so: no video was
// ready, or the player closed it before the end. Helpers that ask for videos report through this.
#pragma once
#include <functional>
#include <memory>

#include "core/CallbackEvent.h"

enum class AdvertAnswer { NoVideo, ClosedEarly };

// Who tells the player (wired at design time; empty: the request stays silent).
using AdvertAnswered = std::function<void(AdvertAnswer)>;

// Makes one rewarded request through `show`, which hands the close continuation it is given to the
// bridge and returns whether a video is now showing. A close reported for a video that never showed
// (the bridge calls it at once, or from its queue) is the refusal already told, not an early close.
inline bool AskRewarded(const std::function<bool(const CallbackEvent& onClosed)>& show,
                        const AdvertAnswered& answered) {
    auto showing = std::make_shared<bool>(false);
    const bool shown = show(CallbackEvent([showing, answered] {
        if (*showing && answered) answered(AdvertAnswer::ClosedEarly);
    }));
    *showing = shown;
    if (!shown && answered) answered(AdvertAnswer::NoVideo);
    return shown;
}
