// The stars of a win on the level-complete panel: three places, the earned ones popping in one after
// another (the ones this win added with a bigger bounce), and a line when the level's stars went up.
#pragma once
#include <array>
#include <memory>

#include "engine/Component.h"
#include "engine/Routine.h"

class AudioClip;
class Image;
class Texture;
class Text;

class StarRow : public Component {
public:
    // ---- design time ----
    std::array<Image*, 3> stars{};  // left to right
    std::shared_ptr<Texture> earnedPicture;
    std::shared_ptr<Texture> emptyPicture;
    Text* raisedText = nullptr;  // "NEW BEST!" when the win raised the level's stars (optional)
    std::shared_ptr<AudioClip> popClip;
    float firstDelay = 0.35f;  // after the panel opens, real time
    float betweenStars = 0.22f;
    float popSeconds = 0.3f;
    float popOvershoot = 1.35f;  // the scale a star passes through on its way to 1

    // Shows `earned` stars of three; those beyond `previous` are new. Real time, as panels appear.
    void Show(int earned, int previous);
    int shown() const { return _earned; }
    // True once every earned star has landed.
    bool settled() const { return _settled; }

private:
    Routine popping(int earned, int previous);
    int _earned = 0;
    bool _settled = true;
};
