// The settings panel: announces each opening through `openEvt`.
#pragma once
#include "core/CallbackEvent.h"
#include "engine/Component.h"

class Settings : public Component {
public:
    // ---- design time ----
    CallbackEvent openEvt;

    void OnEnable() override { openEvt.Invoke(); }
};
