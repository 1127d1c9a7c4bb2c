// Keeps a video panel invisible and click-through until its video shows a first picture, then fades
// it in: a slow or dead address never leaves an empty black box over the board. The frame then takes
// the video's shape within its largest size, so upright and wide videos both fill it.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

class CanvasGroup;
class RectTransform;
class VideoPlayer;

class VideoPanelReveal : public Component {
public:
    static constexpr float kFadeSeconds = 0.2f;

    // ---- design time ----
    CanvasGroup* group = nullptr;
    VideoPlayer* player = nullptr;
    RectTransform* frame = nullptr;  // optional: fitted to the video
    Vec2 maxSize{};
    float rim = 0;  // the frame's border around the picture

    void OnEnable() override;
    void Update() override;
};
