// The promotion's places in the game scene: the start video panel over the play screen, the video under
// the level-complete card, the banner, and the icon in the play screen's corner, all wired to the
// scene's CrossPromotionManager. Layout values in reference pixels of the 1080-wide canvas.
#pragma once

class CrossPromotionManager;
class GameObject;
class Image;

class PromotionScreens {
public:
    static constexpr int kCanvasOrder = 15;  // over the level-complete panel, under the loading bar
    static constexpr float kStartCardWidth = 900;
    static constexpr float kStartVideoWidth = 820;
    static constexpr float kStartVideoHeight = 1100;
    static constexpr float kEndVideoWidth = 640;
    static constexpr float kEndVideoMaxHeight = 360;
    static constexpr float kEndVideoMinHeight = 170;
    static constexpr int kEndVideoMaxSide = 480;
    static constexpr float kBannerWidth = 860;
    static constexpr float kBannerHeight = 220;
    static constexpr float kBannerMinHeight = 100;
    static constexpr float kBannerGap = 20;  // from the card and from the help row
    static constexpr float kFrameRim = 10;
    static constexpr float kIconSize = 136;
    static constexpr float kAdvertBand = 190;  // kept clear at the bottom edge for an advert banner
    static constexpr float kCloseSize = 96;
    static constexpr float kHeadingFontSize = 50;

    struct Pieces {
        CrossPromotionManager* manager = nullptr;
        GameObject* startPanel = nullptr;
        GameObject* endPanel = nullptr;
        Image* banner = nullptr;
        Image* icon = nullptr;
    };

    // Builds the manager and its screens. `finishPanel` is the level-complete panel's root (the end
    // video lives on it), `settingsPanel` the settings panel's root (the banner shows under its card,
    // `settingsCardHeight` tall before fitting), `hudCanvas` carries the icon.
    static Pieces Build(GameObject* hudCanvas, GameObject* finishPanel, GameObject* settingsPanel,
                        float settingsCardHeight);
};
