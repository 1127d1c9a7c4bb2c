// Star pop-in on real time through a routine, not tweens: the next level's load stops every tween,
// and a routine of a hidden panel simply stops with it.
#include "ui/StarRow.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Time.h"

namespace {
// OutBack-like: rises past 1 to the overshoot and settles back, t in [0, 1].
float PopScale(float t, float overshoot) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (t < 0.6f) return overshoot * (t / 0.6f);
    return overshoot + (1.0f - overshoot) * ((t - 0.6f) / 0.4f);
}
}  // namespace

void StarRow::Show(int earned, int previous) {
    _earned = std::clamp(earned, 0, 3);
    previous = std::clamp(previous, 0, 3);
    gameObject()->SetActive(true);
    for (Image* star : stars) {
        if (!star) continue;
        star->SetTexture(emptyPicture);
        star->transform().SetLocalScale({1, 1, 1});
    }
    if (raisedText) raisedText->gameObject()->SetActive(false);
    StopAllCoroutines();
    _settled = false;
    StartCoroutine(popping(_earned, previous));
}

Routine StarRow::popping(int earned, int previous) {
    float wait = firstDelay;
    for (int i = 0; i < earned; ++i) {
        while (wait > 0) {
            co_await NextFrame();
            wait -= Time::unscaledDeltaTime;
        }
        Image* star = stars[i];
        if (star) {
            star->SetTexture(earnedPicture);
            // A star this win added bounces past its size as it lands; one kept from before pops gently.
            const float overshoot = i >= previous ? popOvershoot : 1.1f;
            float t = 0;
            while (t < popSeconds) {
                const float s = PopScale(t / popSeconds, overshoot);
                star->transform().SetLocalScale({s, s, 1});
                co_await NextFrame();
                t += Time::unscaledDeltaTime;
            }
            star->transform().SetLocalScale({1, 1, 1});
            if (SoundManager* sound = SoundManager::instance(); sound && popClip) sound->PlaySfx(popClip, 0);
        }
        wait = betweenStars;
    }
    if (raisedText && earned > previous && previous > 0) raisedText->gameObject()->SetActive(true);
    _settled = true;
}
