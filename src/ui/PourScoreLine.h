// The level-complete panel's line about pours: how many the player used beside the fewest possible
// for the level, and the best earlier win of it. A small element of its own, placed by the scene.
#pragma once
#include <string>

#include "engine/Component.h"

class Text;

class PourScoreLine : public Component {
public:
    // ---- design time ----
    Text* text = nullptr;

    // `fewestPossible` or `previousBest` below 0: not known (the line leaves it out).
    void Show(int poursUsed, int fewestPossible, int previousBest);
    void Hide();
    static std::string Describe(int poursUsed, int fewestPossible, int previousBest);
};
