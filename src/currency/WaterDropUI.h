// Shows the water-drop balance and follows every change while visible.
#pragma once
#include "core/MFunc.h"
#include "engine/Component.h"
#include "engine/Object.h"

class DataManager;
class Text;

class WaterDropUI : public Component {
public:
    Text* waterText = nullptr;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void view();

private:
    void subscribe();
    // The store it listens to; the store may be gone first when the scene is torn down.
    Handle<DataManager> subscribed_;
    MFunc::Token token_ = 0;
};
