// The notice runs on real time: a video that was refused or cut short must be explained at once, even
// while the board's clock is sped up.
#include "ui/AdvertNotice.h"

#include <algorithm>

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/Time.h"

const char* AdvertNotice::TextFor(AdvertAnswer answer) {
    return answer == AdvertAnswer::NoVideo ? kNoVideoText : kClosedEarlyText;
}

void AdvertNotice::Show(AdvertAnswer answer) {
    Show(TextFor(answer));
}

void AdvertNotice::Show(const std::string& line) {
    if (text) text->text = line;
    if (box) box->SetActive(true);
    if (_routine) StopCoroutine(_routine);
    _routine = StartCoroutine(showing());
}

AdvertAnswered AdvertNotice::answered() {
    return [self = Handle<AdvertNotice>(this)](AdvertAnswer a) {
        if (AdvertNotice* n = self.get()) n->Show(a);
    };
}

bool AdvertNotice::shown() const {
    return box && box->activeSelf();
}

const std::string& AdvertNotice::line() const {
    static const std::string none;
    return text ? text->text : none;
}

Routine AdvertNotice::showing() {
    // From wherever a previous line had faded to, so a quick second line does not blink.
    float a = group ? group->alpha : 1.0f;
    while (a < 1.0f) {
        a = std::min(1.0f, a + static_cast<float>(Time::unscaledDeltaTime) / fadeSeconds);
        if (group) group->alpha = a;
        co_await NextFrame();
    }
    co_await WaitRealtime(holdSeconds);
    while (a > 0.0f) {
        a = std::max(0.0f, a - static_cast<float>(Time::unscaledDeltaTime) / fadeSeconds);
        if (group) group->alpha = a;
        co_await NextFrame();
    }
    if (box) box->SetActive(false);
    _routine = 0;
}
