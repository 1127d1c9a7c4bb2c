// The start scene's loading screen: loads the game scene in the background and lets it become active
// once it is ready and at least one second has passed.
#pragma once
#include "engine/Component.h"
#include "engine/Routine.h"

class Loadscene : public Component {
public:
    void Start() override;
    void LoadLevel(int scene);

private:
    Routine LoadAsyncGame(int scene);
};
