// The tube templates of the board, one per glass style: the object tree a Tube expects, its pictures,
// and the pour angles derived from the style's lips and corners through the band model of the water.
#pragma once
#include <array>
#include <vector>

#include "engine/Math.h"

class GameObject;
class Tube;
class TubePool;

class TubeStyles {
public:
    // Where a board's tube parent sits in a 1080-wide portrait view with the camera at the origin: the
    // rows (0 and -6 below it, or one row at -2) and a pour above the upper row stay between the top
    // bar and the bottom banner.
    static constexpr Vec2 kBoardOrigin{0, 3.0f};
    // Spacing of a row of five or fewer tubes.
    static constexpr float kMaxSpace = 2.2f;

    // The shape that the pour angles depend on, in the tube's frame (inner bottom at -4, slot height 1).
    struct Geometry {
        std::vector<Vec2> innerPolygon;  // convex inside of the glass
        Vec2 tops[2];                    // lips: [0] poured over when tilting toward +x, [1] toward -x
        Vec2 bottoms[2];                 // inner bottom corners on the same sides
        float width = 1.16f;             // inner width the water model uses
    };
    struct Angles {
        // By the giver's free slots (0..3): the tilt at which its water reaches the lip.
        std::array<float, 4> startWatering{};
        // By the last slot a pour empties (0..3): the tilt at which the poured water has left.
        std::array<float, 4> dry{};
    };

    static int Count();
    static const char* Name(int style);
    static const Geometry& GeometryOf(int style);
    static const Angles& AnglesOf(int style);
    // The angles of any shape under the band model: tilts in degrees, each at most 90.
    static Angles ComputeAngles(const Geometry& geometry);
    // Height of the water surface above the tube's pivot for `slots` full slots tilted by `angle`
    // toward `side`, as the band model places it before the lip limit; and the lip's height.
    static float SurfaceHeight(const Geometry& g, int side, int slots, float angle);
    static float LipHeight(const Geometry& g, int side, float angle);

    // Makes the pictures and sounds of `style` now, on any thread (they are otherwise made when the style
    // is first shown).
    static void Prepare(int style);
    // A complete tube of `style` under `parent`, inactive and empty: the template and every copy.
    static Tube* BuildTube(int style, GameObject* parent);
};

// One pool per style, in style order (the stored "CurrentTubeID" indexes it): each makes its template,
// inactive, under `boardParent` when its first tube is asked for, and makes its copies there.
std::vector<TubePool*> BuildTubePools(GameObject* boardParent);

// Makes the board's background tappable: a tap on no tube puts the lifted tube back.
void AddEmptySpaceTap(GameObject* background);
