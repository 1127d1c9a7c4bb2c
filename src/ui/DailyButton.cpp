// The daily button's dot and streak pill.
#include "ui/DailyButton.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "levels/DailyPuzzle.h"

// Refresh draws the dot and pill for today's date and restarts the count; Update adds unscaled
// frame time and calls it again at checkSeconds, so slowed or stopped game time does not delay it.
void DailyButton::Refresh() {
    _sinceCheck = 0;
    const int64_t today = DailyPuzzle::Today();
    if (dot) dot->SetActive(DailyPuzzle::PaysOn(today));
    const int streak = DailyPuzzle::StreakOn(today);
    if (streakPill) streakPill->SetActive(streak > 0);
    if (streakText) streakText->text = std::to_string(streak) + (streak == 1 ? " day" : " days");
}

void DailyButton::Update() {
    _sinceCheck += Time::unscaledDeltaTime;
    if (_sinceCheck >= checkSeconds) Refresh();
}
