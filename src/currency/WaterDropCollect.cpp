// The level's drop counter: which colours have paid already, the drops in flight and their arrival.
// Drops come from a pool that only grows, so a busy level never makes more than fly at once.
#include "currency/WaterDropCollect.h"

#include <algorithm>
#include <string>

#include "audio/SoundManager.h"
#include "currency/FlyingWaterDrop.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"

bool WaterDropCollect::CollectColor(int colorID) {
    if (std::find(collectColorIDs.begin(), collectColorIDs.end(), colorID) != collectColorIDs.end())
        return false;
    collectColorIDs.push_back(colorID);
    return true;
}

Vec2 WaterDropCollect::IconWorldPosition() const {
    if (iconWorldPosition) return iconWorldPosition();
    if (!icon) return {};
    auto* rt = icon->rectTransform();
    Camera* camera = Camera::main();
    if (!rt || !camera) return {};
    Vec2 corners[4];
    rt->GetScreenCorners(corners);
    const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    return camera->ScreenToWorld(centre);
}

FlyingWaterDrop* WaterDropCollect::GetFlyingWaterDrop() {
    for (FlyingWaterDrop* drop : flyingWaterDropPool)
        if (!drop->gameObject()->activeInHierarchy()) return drop;
    GameObject* parent = dropParent ? dropParent : gameObject();
    FlyingWaterDrop* drop = flyingWaterDropPrefab.Instantiate(parent);
    if (!drop) return nullptr;
    flyingWaterDropPool.push_back(drop);
    return drop;
}

void WaterDropCollect::Generate(Vec2 from) {
    FlyingWaterDrop* drop = GetFlyingWaterDrop();
    if (!drop) return;
    // Drawn one after the other, x first: the order is part of a seeded replay.
    const float dx = Random::Range(-0.25f, 0.25f);
    const float dy = Random::Range(-0.2f, 0.2f);
    const Vec2 start{from.x + dx, from.y + dy};
    const Vec2 target = IconWorldPosition();
    Handle<WaterDropCollect> self(this);
    drop->SetJourney(start, target, [self] {
        if (WaterDropCollect* c = self.get()) c->collect();
    });
}

void WaterDropCollect::collect() {
    if (icon && !icon->gameObject()->activeSelf()) icon->gameObject()->SetActive(true);
    ++_collectAmount;
    if (text) text->text = std::to_string(_collectAmount);
    if (SoundManager* sound = SoundManager::instance()) sound->PlaySfx(collectClip, 0);
}

void WaterDropCollect::Reset() {
    collectColorIDs.clear();
    if (icon) icon->gameObject()->SetActive(false);
    _collectAmount = 0;
    if (text) text->text.clear();
    for (FlyingWaterDrop* drop : flyingWaterDropPool) drop->gameObject()->SetActive(false);
}
