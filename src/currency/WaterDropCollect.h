// Counts the drops earned in the level being played: each completed colour pays four drops once per
// level, which fly from the tube to the counter on the play screen.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/World.h"

class AudioClip;
class FlyingWaterDrop;
class Image;
class Text;

class WaterDropCollect : public Singleton<WaterDropCollect> {
public:
    // ---- design time ----
    std::shared_ptr<AudioClip> collectClip;
    Text* text = nullptr;
    Image* icon = nullptr;
    Prefab<FlyingWaterDrop> flyingWaterDropPrefab;
    // Where new drops are made when there is no play controller in the scene (tests, tools).
    GameObject* dropParent = nullptr;
    // Overrides the flight target (tests, tools); empty: the icon's place seen through the main camera.
    std::function<Vec2()> iconWorldPosition;

    std::vector<int> collectColorIDs;
    int collectAmount() const { return _collectAmount; }
    std::vector<FlyingWaterDrop*> flyingWaterDropPool;

    bool CollectColor(int colorID);
    void Generate(Vec2 from);
    void Reset();

    // The icon's current centre in world units (the drops' target).
    Vec2 IconWorldPosition() const;

private:
    void collect();
    FlyingWaterDrop* GetFlyingWaterDrop();
    int _collectAmount = 0;
};
