// Badge checks. The reasons are tried in order (free drops, tube styles, backgrounds) and the later
// ones are not asked once one holds: asking the shop refreshes its open tab.
#include "shop/NotifiAds.h"

#include "currency/GameManager.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "levels/DataManager.h"
#include "shop/Shop.h"

void NotifiAds::OnEnable() {
    Handle<NotifiAds> self(this);
    auto check = [self] {
        if (NotifiAds* me = self.get()) me->Check();
    };
    if (GameManager* gm = GameManager::instance()) {
        gameManager_ = gm;
        adsToken_ = gm->onAdsNotifiChanged.Add(check);
    }
    if (DataManager* data = DataManager::instance()) {
        dataManager_ = data;
        dropToken_ = data->onWaterDropChanged.Add(check);
    }
    if (shop) {
        shop_ = shop;
        buyToken_ = shop->buyRnd.Add(check);
    }
    Check();
}

void NotifiAds::OnDisable() {
    // Owners may already be gone when the scene is torn down.
    if (GameManager* gm = gameManager_.get()) gm->onAdsNotifiChanged.Remove(adsToken_);
    if (DataManager* data = dataManager_.get()) data->onWaterDropChanged.Remove(dropToken_);
    if (Shop* s = shop_.get()) s->buyRnd.Remove(buyToken_);
    gameManager_ = {};
    dataManager_ = {};
    shop_ = {};
}

void NotifiAds::Update() {
    if (Time::time > t) {
        t = static_cast<float>(Time::time) + kRecheckSeconds;
        Check();
    }
}

void NotifiAds::Check() {
    Shop* s = shop_.get();
    bool lit = false;
    if (notifiAds) {
        GameManager* gm = GameManager::instance();
        lit = gm && !gm->watchedAdsWaterDrop();
    }
    if (!lit && notifiTube && s) lit = s->CheckTubeShop();
    if (!lit && notifiBg && s) lit = s->CheckBGShop();
    if (notifiObj) notifiObj->SetActive(lit);
}

void NotifiAds::_SetActive(Toggle* tgl) {
    if (tgl) gameObject()->SetActive(!tgl->isOn());
}
