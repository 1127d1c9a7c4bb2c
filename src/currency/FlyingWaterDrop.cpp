// One drop's flight: it pops up and grows on real time (so a sped-up board does not rush the reward),
// then falls into the counter on game time. Hiding the drop cancels the flight and its arrival.
#include "currency/FlyingWaterDrop.h"

#include "engine/GameObject.h"

namespace {
constexpr float kRise = 0.5f;
constexpr float kRiseSeconds = 0.25f;
constexpr float kGrowSeconds = 0.3f;
constexpr float kFlySeconds = 0.6f;
}  // namespace

void FlyingWaterDrop::SetJourney(Vec2 from, Vec2 to, std::function<void()> callback) {
    GameObject* obj = gameObject();
    obj->transform().SetPosition(Vec3{from.x, from.y, 0});
    obj->SetActive(true);

    tweener = Tween::MoveY(obj, from.y + kRise, kRiseSeconds).SetEase(Ease::OutBack).SetUpdate(true);

    // Flat drop: the depth scale stays 0.
    obj->transform().SetLocalScale(Vec3{0, 0, 0});
    Handle<GameObject> self(obj);
    Handle<FlyingWaterDrop> me(this);
    tweener1 = Tween::Scale(obj, Vec3{1, 1, 0}, kGrowSeconds)
                   .SetEase(Ease::OutBack)
                   .SetUpdate(true)
                   .OnComplete([me, self, to, callback = std::move(callback)] {
                       FlyingWaterDrop* drop = me.get();
                       if (!drop) return;
                       drop->tweener1 = Tween::Move(self.get(), Vec3{to.x, to.y, 0}, kFlySeconds)
                                            .SetEase(Ease::InQuart)
                                            .OnComplete([self, callback] {
                                                if (callback) callback();
                                                if (GameObject* o = self.get()) o->SetActive(false);
                                            });
                   });
}

// A flight stopped from outside (a level load stops every tween at once) would leave the drop hanging
// in mid-air and out of the pool for good; it goes back to the pool instead, without arriving.
void FlyingWaterDrop::Update() {
    if (!tweener.IsActive() && !tweener1.IsActive()) gameObject()->SetActive(false);
}

void FlyingWaterDrop::OnDisable() {
    tweener.Kill();
    tweener1.Kill();
}
