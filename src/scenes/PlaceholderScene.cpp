// Engine showcase scene: a gradient background, a sprite, a shape clipped by a mask, a moving tween and text.
#include "scenes/PlaceholderScene.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Tween.h"

namespace {
// Builds a texture one pixel wide and 128 rows tall; the sprite's size stretches it over the
// background. Dividing by 127 rather than 128 makes row 0 exactly `top` and row 127 exactly
// `bottom`.
std::shared_ptr<Texture> VerticalGradient(Color top, Color bottom) {
    std::vector<uint8_t> px(4 * 128);
    for (int y = 0; y < 128; ++y) {
        const Color c = Color::Lerp(top, bottom, y / 127.0f);
        px[y * 4 + 0] = static_cast<uint8_t>(c.r * 255);
        px[y * 4 + 1] = static_cast<uint8_t>(c.g * 255);
        px[y * 4 + 2] = static_cast<uint8_t>(c.b * 255);
        px[y * 4 + 3] = 255;
    }
    return Texture::FromPixels(1, 128, std::move(px), "placeholder-bg");
}
}  // namespace

void BuildPlaceholderScene() {
    auto* camObj = GameObject::Create("Main Camera");
    auto* cam = camObj->AddComponent<Camera>();
    // The two aspect ratios cancel, leaving 9.6, which is half the background's height of 19.2.
    cam->orthographicSize = 1920.0f / 1080.0f * 9.6f / 1.7777778f;
    cam->backgroundColor = Color::RGB8(30, 40, 60);

    auto* bg = GameObject::Create("Background")->AddComponent<SpriteRenderer>();
    bg->sprite.texture = VerticalGradient(Color::RGB8(140, 200, 230), Color::RGB8(60, 90, 160));
    bg->size = {10.8f, 19.2f};
    bg->sortingOrder = -100;

    auto* maskObj = GameObject::Create("Glass");
    maskObj->transform().SetLocalPosition({0, -1, 0});
    auto* mask = maskObj->AddComponent<SpriteMask>();
    // The opening is 1.2 by 4, so the 1.3 by 4.1 glass sprite shows 0.05 beyond it on every side.
    mask->polygon = {{-0.6f, -2}, {0.6f, -2}, {0.6f, 2}, {-0.6f, 2}};
    auto* glass = maskObj->AddComponent<SpriteRenderer>();
    glass->color = Color(1, 1, 1, 0.25f);
    glass->size = {1.3f, 4.1f};
    // One above the band's order, so the quarter-opaque white lies over the band's colour.
    glass->sortingOrder = 2;

    // A wide band clipped by the glass and tilted back and forth: the mask keeps it inside.
    auto* band = GameObject::Create("Band", maskObj)->AddComponent<SpriteRenderer>();
    band->color = Color::RGB8(240, 90, 110);
    band->size = {7.1f, 2.0f};
    // The pivot on the top edge hangs the band from the glass's centre, so its height of 2 reaches
    // exactly the mask's lower edge at -2.
    band->pivot = {0.5f, 1.0f};
    band->mask = mask;
    band->featherEdges = true;
    band->sortingOrder = 1;
    // Turning the parent carries mask, glass and band together, because the band is its child.
    Tween::Rotate(maskObj, 35, 1.5f).SetEase(Ease::InOutQuad);

    auto* dot = GameObject::Create("Dot")->AddComponent<SpriteRenderer>();
    dot->color = Color::RGB8(255, 210, 80);
    dot->size = {0.8f, 0.8f};
    dot->transform().SetLocalPosition({-3.5f, 3, 0});
    Tween::Move(dot->gameObject(), {3.5f, 3, 0}, 2.0f).SetEase(Ease::InOutQuart);

    auto* canvasObj = GameObject::Create("Canvas");
    canvasObj->AddComponent<Canvas>();
    auto* titleObj = GameObject::Create("Title", canvasObj);
    auto* rt = titleObj->AddComponent<RectTransform>();
    // Anchored across the whole top edge, so the width follows the canvas: -80 leaves 40 free on
    // each side, making 1000 on a 1080-wide canvas.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {-80, 200};
    rt->anchoredPosition = {0, -120};
    auto* text = titleObj->AddComponent<Text>();
    text->text = "Decant";
    text->fontSize = 110;
    text->bold = true;
    text->color = Color::White();
}
