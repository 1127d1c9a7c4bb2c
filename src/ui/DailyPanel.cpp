// The daily puzzle's card, read from the local date and the stored streak each time it opens.
#include "ui/DailyPanel.h"

#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "levels/DailyPuzzle.h"
#include "levels/DataManager.h"

std::string DailyPanel::StreakLine(int days) {
    if (days <= 0) return "Win today to start a streak";
    return std::to_string(days) + (days == 1 ? " day" : " days") + " in a row";
}

std::string DailyPanel::StatusLine(bool pays, int bonusDrops) {
    return pays ? "Win it for " + std::to_string(bonusDrops) + " bonus drops"
                : "Won! A new puzzle comes tomorrow";
}

void DailyPanel::Show() {
    if (_waiting) Wait(false);
    _day = DailyPuzzle::Today();
    gameObject()->SetActive(true);
    if (dateText) dateText->text = DailyPuzzle::DateLine(_day);
    const int streak = DailyPuzzle::StreakOn(_day);
    if (streakText) {
        streakText->text = StreakLine(streak);
        streakText->color = streak > 0 ? streakInk : noStreakInk;
    }
    if (statusText) statusText->text = StatusLine(DailyPuzzle::PaysOn(_day), bonus);
    // Made while the player reads the card, so the play button starts it at once.
    if (DataManager* data = DataManager::instance()) data->PrepareDaily(_day);
}

void DailyPanel::_Play() {
    DataManager* data = DataManager::instance();
    if (!data || _waiting) return;
    // Not made yet (the worker is busy, or the card was only just opened): the page's thread neither
    // waits for the worker nor makes it itself, which can take a few tenths of a second. The fixed
    // clock (tests, headless runs) starts it now, the same frame on every machine.
    if (!Time::fixedClock && !data->DailyReady(_day)) return Wait(true);
    StartPuzzle();
}

void DailyPanel::StartPuzzle() {
    DataManager* data = DataManager::instance();
    // The day it was opened on: a puzzle opened before midnight stays that day's puzzle.
    if (!data || !data->PlayDaily(_day)) return;
    if (puzzleStarted) puzzleStarted();
}

void DailyPanel::Update() {
    if (!_waiting) return;
    DataManager* data = DataManager::instance();
    if (data && !data->DailyReady(_day)) return;
    Wait(false);
    StartPuzzle();
}

void DailyPanel::OnDisable() {
    if (_waiting) Wait(false);
}

void DailyPanel::Wait(bool on) {
    _waiting = on;
    if (playBtn) playBtn->interactable = !on;
    if (statusText) statusText->text = on ? kMakingLine : StatusLine(DailyPuzzle::PaysOn(_day), bonus);
}
