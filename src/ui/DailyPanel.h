// The daily puzzle's card: today's date, the streak of days won in a row, whether today's bonus is
// still to be won, and the button that plays today's puzzle.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

class Button;
class Text;

class DailyPanel : public Component {
public:
    // ---- design time ----
    Text* dateText = nullptr;
    Text* streakText = nullptr;
    Text* statusText = nullptr;
    Button* playBtn = nullptr;
    int bonus = 100;                // shown in the status line; the progress store pays it
    Color streakInk{1, 1, 1, 1};    // a streak to keep
    Color noStreakInk{1, 1, 1, 1};  // none yet, or broken
    // Runs once today's puzzle has started (the scene closes the panels with it).
    std::function<void()> puzzleStarted;

    void Show();
    void _Play();
    int64_t day() const { return _day; }
    // The play button was pressed before the puzzle was made: the card says so and starts it the
    // frame it is made (closed meanwhile, it does not).
    bool waiting() const { return _waiting; }
    void Update() override;
    void OnDisable() override;

    static std::string StreakLine(int days);
    static std::string StatusLine(bool pays, int bonus);
    static constexpr const char* kMakingLine = "Making today's puzzle...";

private:
    void StartPuzzle();
    void Wait(bool on);
    int64_t _day = 0;
    bool _waiting = false;
};
