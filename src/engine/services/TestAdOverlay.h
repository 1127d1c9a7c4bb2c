// What the desktop test ad network draws over everything: a full-screen test advert (interstitial,
// rewarded video or the mediation test screen) with its countdown and close button, and a banner at the
// bottom of the screen. It also drives the network's clock, one frame at a time.
#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

class Button;
class GameObject;
class Image;
class RectTransform;
class Text;

class TestAdOverlay : public Component {
public:
    // Drawn above every canvas the game makes.
    static constexpr int kSortingOrder = 30000;

    // Makes the overlay's object (persistent, on its own canvas) with nothing showing.
    static TestAdOverlay* Create();

    // Called every frame with the unscaled frame time, so adverts count down even while the game's
    // clock runs fast or slow.
    std::function<void(float dt)> onFrame;
    // The close button was clicked.
    std::function<void()> onClose;

    void ShowFullScreen(const std::string& kind, const std::string& title, const std::string& adUnit);
    void HideFullScreen();
    // `progress` 0..1 fills the bar; `text` is the countdown line.
    void SetCountdown(const std::string& text, float progress);
    void SetCloseVisible(bool visible);
    void SetBannerVisible(bool visible, const std::string& adUnit = "");

    bool fullScreenShowing() const;
    bool closeVisible() const;
    bool bannerShowing() const;
    const std::string& countdownText() const;
    GameObject* closeButton() const;

    void Update() override;

private:
    void BuildBanner();
    void BuildFullScreen();

    Handle<GameObject> fullScreen_, card_, banner_, close_;
    Handle<Text> kind_, title_, countdown_, unit_, bannerUnit_;
    Handle<RectTransform> barFill_;
    std::string countdownText_;
};
