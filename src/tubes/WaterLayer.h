// One slot of a tube: its colour, its logical content and the band that draws it. The band stays level
// in the world whatever the tube's tilt, never rises above the lip, and grows while the slot fills.
#pragma once
#include <vector>

#include "core/Singleton.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Texture.h"

class SpriteRenderer;
class Tube;

class WaterLayer : public Component {
public:
    // ---- design time ----
    SpriteRenderer* spriteRenderer = nullptr;
    Tube* tube = nullptr;
    // Width of the drawn band (wider than the tube: the glass clips it).
    static constexpr float kBandWidth = 7.1f;
    // Extra colour drawn under the band of the bottom slot only. A band hangs exactly its volume down from
    // its surface; tilted between upright and `changedAngle` the lowest corner of the glass dips up to
    // 0.16 below that, which would show an empty notch at the bottom. The glass clips the foot away
    // whenever the tube stands upright, so it only ever fills that notch.
    float footDepth = 0;
    // Colour-blind help: while the symbols setting is on, the band carries symbolSprites[colorID] at its
    // middle (optional; a band without one draws colour only).
    SpriteRenderer* symbolRenderer = nullptr;
    std::vector<Sprite> symbolSprites;
    float symbolSize = 0.52f;  // world units, shrunk to fit a band that shows less water

    // ---- state ----
    int colorID = -1;
    int targetVolume = 0;
    float currentVolume() const { return _currentVolume; }
    void SetCurrentVolume(float value);
    float v = 1.16f;
    float changedAngle = 59.89f;
    Vec2 waterSize{kBandWidth, 1};
    bool filling = false;
    float fillSpeed = 0;
    float x = 0, y = 0;
    Vec2 pos{};

    void Awake() override;
    void SetData(int colorID);
    void Prepare(int colorID);
    void PourOut();
    void Fill(float fillSpeed);
    // A rewind's flow back: the slot is full (of `colorID`) or empty at once for the rules, while its
    // band rises to full or sinks away at `speed` units of height per second; a sunk band hides.
    void FlowIn(int colorID, float speed);
    void Drain(float speed);
    // Advances the fill, places the band and returns the height it adds to the stack.
    float Rotate(float angle, float bottomY, float depth);
    // Recomputes `v` and `changedAngle` from the owning tube's width.
    void SetupFromTube();

    // ---- the band model, shared with the tube styles that derive their pour angles from it ----
    // Tilt beyond which a band is drawn as a triangle in the lower corner.
    static float ChangedAngleFor(float width);
    // Half the height of the level surface above the corner for a triangle of area `v` at tilt `angle`
    // (degrees, at most 90): v / h. Also hands back the legs along the side wall and along the bottom.
    static float TriangleHalfHeight(float v, float angle, float* wallLeg = nullptr,
                                    float* bottomLeg = nullptr);

    // Display colour of a colour id: the theme's palette, or a spread of hues when no theme is loaded.
    static Color ColorFor(int colorID);

private:
    void ApplyColor();
    void ApplySize();
    void ApplySymbol();
    float _currentVolume = 0;
    std::vector<Vec2> _slab, _clipped, _scratch;  // reused by the symbol's placement every frame
};
