// Puts the promotion content on screen: the video panel when the game scene starts, the video panel at
// the end of a level, the banner on the settings panel and icons wherever a screen places one, plus
// the click that opens the promoted game's store page and the video panels' close buttons.
// One per scene: a second manager in the same scene removes itself.
#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Texture.h"

class Image;
class VideoPlayer;

class CrossPromotionManager : public Component {
public:
    static CrossPromotionManager* instance() { return _instance.get(); }

    // ---- design time ----
    Image* sprBannerSetting = nullptr;
    VideoPlayer* videoPlayer = nullptr;         // its parent is the start video panel
    VideoPlayer* videoPlayerEndGame = nullptr;  // its parent is the end-of-level video panel

    void ShowVideo111();
    void ShowVideo();
    void _ShowVideoEndGame();
    void ShowVideoEndGame();
    void _ShowBannerInSettings();
    void ShowBanner(Image* image);
    void ShowIcon(Image* image);
    void clickCrossPromotionGame();
    void _PressedCloseVideoMain();
    void _PressedCloseVideoEndGame();

    // The video's sound, under the effects and music.
    static constexpr float kVideoVolume = 0.8f;

    // Levels (0-based, stored) at which a click is counted as a "cross_promotion" event.
    static bool CountsClickAt(int level) { return level < 11 || level % 5 == 0; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Shows `panel` and plays `address` in `player`: the cached copy when there is one, else streamed
    // from the address while a copy is cached for next time.
    void Play(VideoPlayer* player, const std::string& address);
    static GameObject* PanelOf(VideoPlayer* player);
    static void SetPicture(Image* image, const std::shared_ptr<Texture>& picture);

    static inline Handle<CrossPromotionManager> _instance;
    bool duplicate_ = false;
};
