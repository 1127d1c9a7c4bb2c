// The notice reads the store's verdict every frame until it has something to say, says it once on
// unscaled time, and hides again.
#include "ui/SaveProblemNotice.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "engine/Time.h"

void SaveProblemNotice::Update() {
    if (!text || !box) return;
    if (!_told) {
        const std::string problem = Prefs::SaveProblem();
        if (problem.empty()) return;
        _told = true;
        _left = shownSeconds;
        text->text = "Progress cannot be saved: " + problem;
        box->SetActive(true);
        return;
    }
    if (_left <= 0) return;
    _left -= Time::unscaledDeltaTime;
    if (_left <= 0) box->SetActive(false);
}
