// The balance label: listens to the progress store while visible and shows the balance at once.
#include "currency/WaterDropUI.h"

#include <string>

#include "engine/Text.h"
#include "levels/DataManager.h"

void WaterDropUI::subscribe() {
    if (subscribed_.get()) return;
    DataManager* data = DataManager::instance();
    if (!data) return;
    subscribed_ = data;
    token_ = data->onWaterDropChanged.Add([this] { view(); });
    view();
}

void WaterDropUI::OnEnable() {
    subscribe();
}

// The store may become active after this label in the same build; try once more before the first frame.
void WaterDropUI::Start() {
    subscribe();
}

void WaterDropUI::OnDisable() {
    if (DataManager* data = subscribed_.get()) data->onWaterDropChanged.Remove(token_);
    subscribed_.reset();
    token_ = 0;
}

void WaterDropUI::view() {
    if (!waterText) return;
    const DataManager* data = DataManager::instance();
    waterText->text = std::to_string(data ? data->waterDrop() : 0);
}
