// The pool of one tube style: free tubes are the inactive ones; a new copy of the template is made only
// when every tube of the style is on the board.
#include "tubes/TubePool.h"

#include "engine/GameObject.h"
#include "tubes/Tube.h"

Tube* TubePool::GetTube() {
    // activeSelf, not activeInHierarchy: a board parent that is hidden for a moment must not make every
    // tube of the level look free (and hand out the same one again).
    for (Tube* t : tubes)
        if (t && t->alive() && !t->gameObject()->activeSelf()) return t;
    if (!origin) {
        // The template is made when the style is first shown, so unused styles cost nothing.
        origin = originBuilder.Instantiate(gameObject()->parent());
        if (!origin) return nullptr;
        if (origin->gameObject()->activeSelf()) origin->gameObject()->SetActive(false);
    }
    Tube* copy = originBuilder.Instantiate(origin->gameObject()->parent());
    if (!copy) return nullptr;
    if (copy->gameObject()->activeSelf()) copy->gameObject()->SetActive(false);
    tubes.push_back(copy);
    return copy;
}
