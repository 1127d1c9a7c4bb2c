// The screen after the last level: says every level is complete and lets the player pick any level to
// play again, without touching the stored progress.
#pragma once
#include "engine/Component.h"

class Button;
class Text;

class LevelsCompletePanel : public Component {
public:
    // ---- design time ----
    Text* messageText = nullptr;  // "You have finished all N levels."
    Text* levelText = nullptr;    // the level picked to play again, as the player counts it
    Button* lessBtn = nullptr;
    Button* moreBtn = nullptr;
    Button* playBtn = nullptr;
    // How far one press of less or more steps; a held choice is a few presses from anywhere.
    int smallStep = 1;

    // Opens over an empty board for a library of `levelCount` levels, offering the last one.
    void Show(int levelCount);
    void Close();
    int chosen() const { return _chosen; }

    void _Less();
    void _More();
    void _Play();

private:
    void refresh();
    int _levelCount = 0;
    int _chosen = 0;  // 0-based
};
