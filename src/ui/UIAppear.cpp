// The entrance animation. A hide in the middle of it settles the element at rest, so the next showing
// starts from the same place and ends where the first one did.
#include "ui/UIAppear.h"

#include <algorithm>

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

void UIAppear::Awake() {
    canvasGroup = GetComponent<CanvasGroup>();
    if (!canvasGroup) canvasGroup = gameObject()->AddComponent<CanvasGroup>();
    if (anim == AppearAnim::move) originPos = transform().localPosition();
}

void UIAppear::OnEnable() {
    tweener.Kill();
    if (fading && canvasGroup) canvasGroup->alpha = 0;
    GameObject* obj = gameObject();
    if (anim == AppearAnim::scale) {
        transform().SetLocalScale(startValue);
        tweener = Tween::Scale(obj, Vec3{1, 1, 1}, duration);
    } else {
        transform().SetLocalPosition(transform().localPosition() + startValue);
        tweener = Tween::LocalMove(obj, originPos, duration);
    }
    Handle<UIAppear> self(this);
    tweener.SetEase(ease).SetDelay(appearDelay).SetUpdate(true);
    tweener.OnStart([self] {
        if (UIAppear* me = self.get()) me->appearEvt.Invoke();
    });
    tweener.OnUpdate([self] {
        UIAppear* me = self.get();
        if (!me || !me->fading || !me->canvasGroup) return;
        // Real time, like the movement: the fade keeps pace with it under any speed-up.
        me->canvasGroup->alpha = std::min(1.0f, me->canvasGroup->alpha + 4.0f * Time::unscaledDeltaTime);
    });
    tweener.OnComplete([self] {
        if (UIAppear* me = self.get()) {
            me->animating_ = false;
            if (me->canvasGroup) me->canvasGroup->alpha = 1;
        }
    });
    animating_ = true;
}

void UIAppear::OnDisable() {
    if (!animating_) return;
    tweener.Kill();
    settle();
}

void UIAppear::Update() {
    if (animating_ && !tweener.IsActive()) settle();
}

void UIAppear::settle() {
    animating_ = false;
    if (anim == AppearAnim::scale)
        transform().SetLocalScale({1, 1, 1});
    else
        transform().SetLocalPosition(originPos);
    if (canvasGroup) canvasGroup->alpha = 1;
}
