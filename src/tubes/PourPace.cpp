// The stored "Fast pours" switch.
#include "tubes/PourPace.h"

#include "engine/Prefs.h"

bool PourPace::fast() {
    return Prefs::GetInt(kKey, 0) == kOn;
}

void PourPace::SetFast(bool value) {
    if (value == fast()) return;
    Prefs::SetInt(kKey, value ? kOn : 0);
}
