// The thank-you panel after the free drops were paid: it plays its sound each time it shows.
#pragma once
#include <memory>

#include "engine/Component.h"

class AudioClip;

class ThanksPanel : public Component {
public:
    // ---- design time ----
    std::shared_ptr<AudioClip> appearClip;

    void OnEnable() override;
};
