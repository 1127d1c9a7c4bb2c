// The notice runs on real time: a video that was refused or cut short must be explained at once, even
// while the board's clock is sped up.
#include "ui/AdvertNotice.h"

#include <algorithm>

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Time.h"

// Every answer other than NoVideo gets the closed-early line.
const char* AdvertNotice::TextFor(AdvertAnswer answer) {
    return answer == AdvertAnswer::NoVideo ? kNoVideoText : kClosedEarlyText;
}

void AdvertNotice::Show(AdvertAnswer answer) {
    Show(TextFor(answer));
}

void AdvertNotice::Show(const std::string& line) {
    if (text) text->text = line;
    if (box) box->SetActive(true);
    // Two routines running at once would both write the group's alpha, and the older one would
    // hide the box under the new line.
    if (_routine) StopCoroutine(_routine);
    _routine = StartCoroutine(showing());
}

AdvertAnswered AdvertNotice::answered(std::function<GameObject*()> mark) {
    // The callback may outlive the notice, so it holds a handle and does nothing once that is
    // empty. `mark` is called only when a NoVideo answer arrives, so it can name the mark as it is
    // then.
    return [self = Handle<AdvertNotice>(this), mark](AdvertAnswer a) {
        AdvertNotice* n = self.get();
        if (!n) return;
        n->Show(a);
        if (a == AdvertAnswer::NoVideo && mark) n->MarkUnavailable(mark());
    };
}

void AdvertNotice::MarkUnavailable(GameObject* mark) {
    if (!mark) return;
    const double until = Time::unscaledTime + unavailableSeconds;
    for (Greyed& g : _greyed)
        if (g.mark.get() == mark) {
            g.until = until;  // pressed again while greyed: the time starts over
            return;
        }
    std::vector<Image*> images;
    mark->GetComponentsInChildren<Image>(images, true);
    for (Image* image : images) {
        // The colour is saved before the tint multiplies it, because Update gives back exactly
        // this value. A white image turns to the tint itself, and one with alpha 0.5 drops to
        // 0.375.
        _greyed.push_back({Handle<Image>(image), image->color, Handle<GameObject>(mark), until});
        image->color = Color(image->color.r * unavailableTint.r, image->color.g * unavailableTint.g,
                             image->color.b * unavailableTint.b, image->color.a * unavailableTint.a);
    }
}

bool AdvertNotice::markedUnavailable(const GameObject* mark) const {
    for (const Greyed& g : _greyed)
        if (g.mark.get() == mark) return true;
    return false;
}

// An entry leaves when its time is up or its image is gone. Erasing moves the next entry into slot
// `i`, so the index advances only past entries that stay.
void AdvertNotice::Update() {
    for (size_t i = 0; i < _greyed.size();) {
        Greyed& g = _greyed[i];
        if (g.image.get() && Time::unscaledTime < g.until) {
            ++i;
            continue;
        }
        if (Image* image = g.image.get()) image->color = g.colour;
        _greyed.erase(_greyed.begin() + static_cast<long>(i));
    }
}

bool AdvertNotice::shown() const {
    return box && box->activeSelf();
}

const std::string& AdvertNotice::line() const {
    static const std::string none;
    // The fallback is static because a reference to it is returned.
    return text ? text->text : none;
}

Routine AdvertNotice::showing() {
    // From wherever a previous line had faded to, so a quick second line does not blink.
    float a = group ? group->alpha : 1.0f;
    // A line that takes over at alpha 0.5 needs only half of `fadeSeconds` to reach full. Without
    // a group `a` starts at 1 and this loop is skipped.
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
    // Cleared so that the next Show does not try to stop a routine that has ended.
    _routine = 0;
}
