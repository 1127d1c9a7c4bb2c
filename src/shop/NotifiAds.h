// A badge that lights when the shop is worth a visit: today's free drops are unclaimed, or a tube
// style or a background is affordable. Rechecked on every change it hears of, and once a minute.
#pragma once
#include "core/MFunc.h"
#include "engine/Component.h"
#include "engine/Object.h"

class DataManager;
class GameManager;
class GameObject;
class Shop;
class Toggle;

class NotifiAds : public Component {
public:
    static constexpr float kRecheckSeconds = 60;

    // ---- design time ----
    bool notifiTube = true;
    bool notifiBg = true;
    bool notifiAds = true;
    GameObject* notifiObj = nullptr;
    Shop* shop = nullptr;

    // Wired to a tab toggle: a badge on a tab hides while its tab is open.
    void _SetActive(Toggle* tgl);
    void Check();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    float t = 0;
    Handle<GameManager> gameManager_;
    Handle<DataManager> dataManager_;
    Handle<Shop> shop_;
    MFunc::Token adsToken_ = 0, dropToken_ = 0, buyToken_ = 0;
};
