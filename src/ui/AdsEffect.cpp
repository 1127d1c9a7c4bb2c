// The wobble: two rotations chained for ever, each to an absolute angle the shortest way.
#include "ui/AdsEffect.h"

#include "engine/GameObject.h"

void AdsEffect::OnEnable() {
    tweener.Kill();
    swing(true);
}

void AdsEffect::OnDisable() {
    tweener.Kill();
    if (gameObject()) transform().SetLocalRotation(0);
}

void AdsEffect::Update() {
    if (!tweener.IsActive()) swing(true);
}

// An upright button first goes from 0 to 20 degrees in 0.55 s, then from 20 to -20 in 0.45 s, and
// so on by turns.
void AdsEffect::swing(bool toPositive) {
    Handle<AdsEffect> self(this);
    Transform* t = &transform();
    // The raw transform pointer is followed only while this handle still finds the object.
    Handle<GameObject> obj(gameObject());
    auto get = [obj, t] { return TweenValue{obj ? t->localRotation() : 0.0f, 0, 0, 0}; };
    auto set = [obj, t](const TweenValue& v) {
        if (obj) t->SetLocalRotation(v[0]);
    };
    tweener = Tween::To(gameObject(), 1, get, set, TweenValue{toPositive ? kAngle : -kAngle, 0, 0, 0},
                        toPositive ? kOutSeconds : kBackSeconds);
    tweener.SetShortestWay().SetEase(Ease::InOutQuad).OnComplete([self, toPositive] {
        // Without the active check, a swing ending on a disabled button would start another.
        if (AdsEffect* me = self.get(); me && me->isActiveAndEnabled()) me->swing(!toPositive);
    });
}
