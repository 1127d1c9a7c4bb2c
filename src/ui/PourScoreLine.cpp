// The pours line of the level-complete panel.
#include "ui/PourScoreLine.h"

#include "engine/GameObject.h"
#include "engine/Text.h"

// Builds the pours text and fills the element with it. Show writes the text before activating the
// object, and works without a text control.
std::string PourScoreLine::Describe(int poursUsed, int fewestPossible, int previousBest) {
    const std::string used = std::to_string(poursUsed) + (poursUsed == 1 ? " pour" : " pours");
    std::string line = used;
    if (fewestPossible >= 0 && poursUsed <= fewestPossible)
        line += ", the fewest possible!";
    else if (fewestPossible >= 0)
        line += " / fewest possible " + std::to_string(fewestPossible);
    // A best of 0 is left out too, as is one merely equalled: 5, 4, 3 gives "5 pours / fewest
    // possible 4 / your best 3".
    if (previousBest > 0 && previousBest < poursUsed) line += " / your best " + std::to_string(previousBest);
    return line;
}

void PourScoreLine::Show(int poursUsed, int fewestPossible, int previousBest) {
    if (text) text->text = Describe(poursUsed, fewestPossible, previousBest);
    gameObject()->SetActive(true);
}

void PourScoreLine::Hide() {
    gameObject()->SetActive(false);
}
