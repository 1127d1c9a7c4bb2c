// The daily puzzle's button on the play screen: a dot while today's bonus is still to be won, and the
// streak on a pill across its foot. Looks at the date about once a second, so midnight shows.
#pragma once
#include <cstdint>

#include "engine/Component.h"

class GameObject;
class Text;

class DailyButton : public Component {
public:
    // ---- design time ----
    GameObject* dot = nullptr;
    GameObject* streakPill = nullptr;  // hidden while there is no streak
    Text* streakText = nullptr;
    float checkSeconds = 1.0f;  // real time between looks at the date

    void Refresh();
    void OnEnable() override { Refresh(); }
    void Update() override;

private:
    float _sinceCheck = 0;
};
