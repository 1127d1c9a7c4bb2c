// Pictures of the test adverts in the running game: waits until the game scene is playing and the
// advert has loaded, shows it, and writes the screen a given time later. Lives on a persistent object.
#pragma once
#include <string>

#include "engine/Component.h"

class AdPicture : public Component {
public:
    // "interstitial", "rewarded" or "banner".
    std::string kind;
    // Unscaled seconds between the advert appearing and the picture.
    float atSeconds = 0;
    std::string screenshotPath;

    bool finished() const { return finished_; }
    bool failed() const { return failed_; }

    void Update() override;

private:
    bool shown_ = false;
    bool finished_ = false;
    bool failed_ = false;
    float elapsed_ = 0;
    float waited_ = 0;
};
