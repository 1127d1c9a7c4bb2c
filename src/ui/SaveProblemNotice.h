// Tells the player once, on screen, that progress cannot be saved and why (the preference store finds
// it out: a read-only folder, a full disk), then steps aside.
#pragma once
#include "engine/Component.h"

class GameObject;
class Text;

class SaveProblemNotice : public Component {
public:
    // ---- design time ----
    GameObject* box = nullptr;  // hidden until there is something to tell
    Text* text = nullptr;       // inside the box
    float shownSeconds = 8;

    void Update() override;

private:
    bool _told = false;
    float _left = 0;
};
