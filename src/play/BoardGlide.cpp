// The glide of the board's tubes to a new layout: a move of each tube from where it stood, on the same
// movement handle as its lifts and returns, so a later lift or pour takes over from wherever it is.
#include "play/BoardGlide.h"

#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "tubes/Tube.h"

namespace {
constexpr float kLiftHeight = 0.5f;  // a lifted tube hovers this far over its place (as Tube::Prepare)
}

std::vector<Vec2> BoardGlide::Places(const std::vector<Tube*>& tubes) {
    std::vector<Vec2> places;
    places.reserve(tubes.size());
    for (const Tube* t : tubes) places.push_back(t ? t->transform().position().xy() : Vec2{});
    return places;
}

void BoardGlide::Glide(const std::vector<Tube*>& tubes, const std::vector<Vec2>& before, const Tube* lifted,
                       Tube* added) {
    for (size_t i = 0; i < tubes.size(); ++i) {
        Tube* t = tubes[i];
        if (!t) continue;
        if (t == added) {
            t->transform().SetLocalScale({kGrowFrom, kGrowFrom, 1});
            Tween::Scale(t->gameObject(), {1, 1, 1}, kGrowSeconds).SetEase(Ease::OutBack);
            continue;
        }
        if (i >= before.size() || t->pouringAmount() > 0) continue;
        const Vec2 to = t->idlePos + (t == lifted ? Vec2{0, kLiftHeight} : Vec2{});
        t->transform().SetPosition({before[i].x, before[i].y, 0});
        t->tweener.Kill();
        t->tweener = Tween::Move(t->gameObject(), Vec3(to), kSeconds).SetEase(Ease::InOutQuad);
    }
}
