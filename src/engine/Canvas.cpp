// Canvas: screen metrics, the registry of enabled canvases and the walk that turns them into draw calls.
#include "engine/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/CanvasGroup.h"
#include "engine/DrawList.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Screen.h"
#include "engine/World.h"

namespace {
// Whether `rect` in the space `m` maps to covers the whole screen, unrotated; `box` is where it lands.
bool CoversScreen(const Affine2& m, const Rect& rect, int w, int h, float box[4]) {
    if (std::fabs(m.b) > 1e-4f || std::fabs(m.c) > 1e-4f) return false;
    const Vec2 a = m.Apply(rect.min()), b = m.Apply(rect.max());
    box[0] = std::min(a.x, b.x), box[2] = std::max(a.x, b.x), box[1] = std::min(a.y, b.y),
    box[3] = std::max(a.y, b.y);
    return box[0] <= 0.5f && box[1] <= 0.5f && box[2] >= static_cast<float>(w) - 0.5f &&
           box[3] >= static_cast<float>(h) - 0.5f;
}

// Flattens each canvas's object tree into a list of graphics and draws them in screen pixels.
// Enabled canvases sit in a registry; DrawAll stores the screen size, sorts the active ones, and
// has each collect its elements through Walk before populating the draw list. The stored size is
// shared by all the coordinate mappings, so DrawAll sets it before it builds its matrix.
int g_screenW = 1080;
int g_screenH = 1920;

std::vector<Handle<Canvas>>& Registry() {
    static std::vector<Handle<Canvas>> list;
    return list;
}

// Path from the scene roots down to `obj`, for ordering canvases by hierarchy.
std::vector<int> HierarchyPath(const GameObject* obj) {
    std::vector<int> path;
    const GameObject* o = obj;
    for (; o->parent(); o = o->parent()) path.push_back(o->GetSiblingIndex());
    // A root has no parent to give it a sibling index, so its place in the World's root list is
    // used.
    const auto& roots = World::Get().roots();
    const auto it = std::find(roots.begin(), roots.end(), o);
    path.push_back(static_cast<int>(it - roots.begin()));
    // Indices were gathered leaf to root. The fourth child of the first child of the third root
    // ends up as {2, 0, 3}.
    std::reverse(path.begin(), path.end());
    return path;
}

// `state` is passed by value, so a group affects its own subtree but not its siblings.
void Walk(const GameObject* obj, const Affine2& parentM, const Rect& parentR, CanvasGroup::State state,
          bool isRoot, bool withDrawScale, std::vector<Canvas::Element>& out) {
    Affine2 local;
    Rect own;
    RectTransform::Layout(obj, parentR, withDrawScale, local, own);
    const Affine2 m = isRoot ? local : parentM * local;
    CanvasGroup::Apply(obj, state);
    // Graphics are added before the children are visited, which puts parents underneath in drawing
    // order.
    for (const auto& c : obj->components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (g && g->alive() && g->enabled()) out.push_back({g, m, own, state.alpha, state.blocksRaycasts});
    }
    for (const GameObject* child : obj->children()) {
        if (!child->activeSelf() || !child->alive()) continue;
        if (child->GetComponent<Canvas>()) continue;  // drawn as a canvas of its own
        Walk(child, m, own, state, false, withDrawScale, out);
    }
}
}  // namespace

void Canvas::OnEnable() {
    Registry().push_back(Handle<Canvas>(this));
}

void Canvas::OnDisable() {
    auto& r = Registry();
    // Also sweeps out handles whose canvas is gone.
    r.erase(std::remove_if(r.begin(), r.end(), [this](const Handle<Canvas>& h) { return !h || h == this; }),
            r.end());
}

void Canvas::SetScreenSize(int width, int height) {
    // Rejects empty sizes, since the width and the scale made from it are used as divisors.
    if (width > 0 && height > 0) {
        g_screenW = width;
        g_screenH = height;
    }
}
int Canvas::screenWidth() {
    return g_screenW;
}
int Canvas::screenHeight() {
    return g_screenH;
}
float Canvas::scaleFactor() {
    return static_cast<float>(g_screenW) / kReferenceWidth;
}
Vec2 Canvas::canvasSize() {
    // A 540 x 1200 screen gives 1080 x 2400.
    return {kReferenceWidth, kReferenceWidth * static_cast<float>(g_screenH) / static_cast<float>(g_screenW)};
}
Vec2 Canvas::ScreenToCanvas(Vec2 p) {
    const float s = scaleFactor();
    // On a 540 x 960 screen the scale is 0.5, so the bottom-left pixel corner (0, 960) becomes (0,
    // 0) and (270, 0) becomes (540, 1920).
    return {p.x / s, (static_cast<float>(g_screenH) - p.y) / s};
}
Vec2 Canvas::CanvasToScreen(Vec2 p) {
    const float s = scaleFactor();
    return {p.x * s, static_cast<float>(g_screenH) - p.y * s};
}
Affine2 Canvas::canvasToScreen() {
    const float s = scaleFactor();
    return {s, 0, 0, -s, 0, static_cast<float>(g_screenH)};
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
    std::vector<std::pair<Canvas*, std::vector<int>>> found;
    for (const auto& h : Registry()) {
        Canvas* c = h.get();
        if (c && c->isActiveAndEnabled()) found.emplace_back(c, HierarchyPath(c->gameObject()));
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first->sortingOrder != b.first->sortingOrder)
            return a.first->sortingOrder < b.first->sortingOrder;
        // Paths compare lexicographically: {0} comes before {0, 1}, which comes before {1}, so a
        // canvas is drawn before those nested in it.
        return a.second < b.second;
    });
    std::vector<Canvas*> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(f.first);
    return out;
}

void Canvas::CollectElements(std::vector<Element>& out, bool withDrawScale) const {
    CanvasGroup::State state;
    // Starts from the parent because Walk applies this object's own groups; starting here would
    // multiply their alpha twice.
    if (GameObject* p = gameObject()->parent()) state = CanvasGroup::StateOf(p);
    Walk(gameObject(), Affine2{}, Rect{}, state, true, withDrawScale, out);
}

void Canvas::DrawAll(DrawList& list, int screenW, int screenH) {
    SetScreenSize(screenW, screenH);
    const Affine2 toScreen = canvasToScreen();
    const Screen::Visible v = Screen::visible();
    const float screen[4] = {0, 0, static_cast<float>(screenW), static_cast<float>(screenH)};
    const float outer[4] = {v.x0, v.y0, v.x1, v.y1};
    const bool wider = v.x0 < -0.5f || v.y0 < -0.5f || v.x1 > screen[2] + 0.5f || v.y1 > screen[3] + 0.5f;
    std::vector<Element> elements;
    for (Canvas* canvas : ActiveCanvases()) {
        elements.clear();
        canvas->CollectElements(elements, true);
        for (const Element& e : elements) {
            // A graphic may deactivate things while drawing (it should not); re-check each one.
            if (!e.graphic->isActiveAndEnabled() || e.alpha <= 0.0f) continue;
            const DrawList::Mark mark = list.End();
            const Affine2 m = toScreen * e.toCanvas;
            e.graphic->Populate(list, m, e.rect, e.alpha);
            // A graphic over the whole screen (a panel's dimming) covers all the output shows, so the
            // sides of a landscape window dim with the game.
            float box[4];
            if (wider && CoversScreen(m, e.rect, screenW, screenH, box)) {
                // Its edges move out as far as the output reaches, keeping any bleed past the screen.
                const float to[4] = {outer[0] + box[0], outer[1] + box[1], outer[2] + box[2] - screen[2],
                                     outer[3] + box[3] - screen[3]};
                list.MoveEdgesSince(mark, box, to);
            }
        }
    }
}
