// One shading per run of a colour: each band draws the part of the shared picture that lies over it,
// so where two bands of a run meet they show the same shade and the seam disappears.
#include "tubes/WaterBody.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "tubes/WaterLayer.h"

bool WaterBody::ShowsWater(const WaterLayer* layer) {
    return layer && layer->colorID >= 0 && layer->currentVolume() > 0 && layer->spriteRenderer &&
           layer->spriteRenderer->enabled();
}

int WaterBody::Runs(const std::array<WaterLayer*, 4>& layers, std::array<Run, 4>& out) {
    int count = 0;
    for (int i = 3; i >= 0;) {
        if (!ShowsWater(layers[i])) {
            --i;
            continue;
        }
        int top = i;
        while (top > 0 && ShowsWater(layers[top - 1]) && layers[top - 1]->colorID == layers[i]->colorID)
            --top;
        out[count++] = {i, top};
        i = top - 1;
    }
    return count;
}

void WaterBody::Shade(const std::array<WaterLayer*, 4>& layers) {
    for (WaterLayer* layer : layers)
        if (layer && layer->spriteRenderer && !ShowsWater(layer)) {
            layer->spriteRenderer->uvMin.y = 0;
            layer->spriteRenderer->uvMax.y = 1;
        }
    std::array<Run, 4> runs;
    const int count = Runs(layers, runs);
    for (int r = 0; r < count; ++r) {
        // The run spans from its highest surface down to the lowest edge any of its bands hangs to.
        float top = -INFINITY, bottom = INFINITY;
        for (int i = runs[r].topSlot; i <= runs[r].bottomSlot; ++i) {
            const WaterLayer* layer = layers[i];
            top = std::max(top, layer->pos.y);
            bottom = std::min(bottom, layer->pos.y - layer->spriteRenderer->size.y);
        }
        const float span = std::max(top - bottom, 1e-4f);
        for (int i = runs[r].topSlot; i <= runs[r].bottomSlot; ++i) {
            SpriteRenderer* sr = layers[i]->spriteRenderer;
            sr->uvMin.y = (top - layers[i]->pos.y) / span;
            sr->uvMax.y = (top - (layers[i]->pos.y - sr->size.y)) / span;
        }
    }
    if (!gloss) return;
    if (count == 0) {
        gloss->SetEnabled(false);
        return;
    }
    // The highest band with water carries the surface, upright, tilted or filling.
    const WaterLayer* surface = layers[runs[count - 1].topSlot];
    gloss->transform().SetPosition({surface->pos.x, surface->pos.y, 0});
    gloss->transform().SetRotation(0);
    gloss->SetEnabled(true);
}
