// Canvas: a screen-space overlay holding UI elements, 1080 reference pixels across (scale = screen width
// / 1080, height follows the screen's shape). Canvases draw on top of the world in sortingOrder, then in
// hierarchy order; inside one, parents before children and later siblings on top. A Canvas below another
// canvas is drawn on its own, by its own sortingOrder, and also covers the whole screen.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"

class DrawList;
class Graphic;

class Canvas : public Component {
public:
    static constexpr float kReferenceWidth = 1080.0f;

    int sortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;

    // ---- screen (the last size drawn; 1080 x 1920 until the first draw or SetScreenSize) ----
    static void SetScreenSize(int width, int height);
    static int screenWidth();
    static int screenHeight();
    // Screen pixels per reference pixel.
    static float scaleFactor();
    // The canvas rectangle in reference pixels: 1080 x (1080 * screenH / screenW).
    static Vec2 canvasSize();
    // Logical screen pixels (top-left, y down) <-> canvas space (bottom-left, y up, reference pixels).
    static Vec2 ScreenToCanvas(Vec2 screenPx);
    static Vec2 CanvasToScreen(Vec2 canvasPt);
    static Affine2 canvasToScreen();

    // ---- drawing ----
    // Appends every active canvas's UI to `list` (on top of what is already there).
    static void DrawAll(DrawList& list, int screenW, int screenH);
    // Active, enabled canvases in drawing order (bottom first).
    static std::vector<Canvas*> ActiveCanvases();

    // One drawable graphic found by a walk of this canvas, in drawing order.
    struct Element {
        Graphic* graphic;
        Affine2 toCanvas;  // the graphic's local (pivot) space to canvas space
        Rect rect;         // the graphic's own rectangle in local space
        float alpha;       // product of the CanvasGroup alphas above and on it
        bool blocksRaycasts;
    };
    // `withDrawScale` includes the visual-only press scale (drawing), leave it out for hit tests.
    void CollectElements(std::vector<Element>& out, bool withDrawScale) const;
};
