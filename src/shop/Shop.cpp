// The shop's rules. A random unlock and its price are written in one batch of the store, so a kill
// keeps both or neither; so are the free drops and today's claimed mark.
#include "shop/Shop.h"

#include <algorithm>
#include <string>

#include "currency/GameManager.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "levels/DataManager.h"
#include "services/ads/BridgeController.h"
#include "shop/BGUI.h"
#include "shop/LockUI.h"
#include "shop/ThemeManager.h"
#include "shop/TubeUI.h"
#include "shop/UnlockItemPanel.h"

namespace {

// Without a DataManager the balance reads as 0, so nothing with a positive price looks affordable.
int Balance() {
    DataManager* data = DataManager::instance();
    return data ? data->waterDrop() : 0;
}

// Counts afresh on each call and skips empty slots, so there is no stored count to keep in step
// with unlocks.
template <class Tile>
int LockedCount(const std::vector<Tile*>& tiles) {
    int n = 0;
    for (Tile* tile : tiles)
        if (tile && tile->locked()) ++n;
    return n;
}

// The clock is read a few times a second while the shop is open: enough for a wait shown in seconds.
constexpr double kNextFreeCheckSeconds = 0.25;

// Switches the button's whole object. Whether a visible button can be pressed is a separate
// matter, set through interactable.
void Show(Button* button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}
}  // namespace

// ---- set-up and showing --------------------------------------------------------------------

void Shop::SetUp() {
    // The flag is set before the work, so when the scene has called SetUp early, the later call
    // from Awake returns at once and does not reset the tab.
    if (_setUp) return;
    _setUp = true;
    // Tube style 0 and background 0 are always owned; the unlock writes nothing when already owned.
    Prefs::Batch batch;
    if (!tubeUIs.empty() && tubeUIs[0] && tubeUIs[0]->lockUI) tubeUIs[0]->lockUI->UnLock();
    if (!BGUIs.empty() && BGUIs[0] && BGUIs[0]->lockUI) BGUIs[0]->lockUI->UnLock();
    // _shopState and _currentPrice must change together: checkTab and _Random take the open tab's
    // price from _currentPrice.
    _shopState = 0;
    _currentPrice = rndTubePrice;
    if (rndText) rndText->text = std::to_string(_currentPrice);
    refresh();
}

void Shop::Awake() {
    SetUp();
}

void Shop::OnEnable() {
    sort();
    int tubeID = 0, bgID = 0;
    if (tubeStyle) tubeID = tubeStyle();
    if (ThemeManager* theme = ThemeManager::instance()) bgID = theme->currentBgID();
    markSelected(tubeUIs, tubeID, selectedTubeUI);
    markSelected(BGUIs, bgID, selectedBGUI);
    refresh();
    checkWaterDropAds();
    if (DataManager* data = DataManager::instance()) {
        _data = data;
        _dropToken = data->onWaterDropChanged.Add([self = Handle<Shop>(this)] {
            if (Shop* s = self.get()) s->refresh();
        });
    }
}

void Shop::OnDisable() {
    if (DataManager* data = _data.get()) data->onWaterDropChanged.Remove(_dropToken);
    _data = {};
}

// Sets every tile's mark, not just the chosen one's. If the index matches no tile, `selected`
// keeps its earlier value.
template <class Tile>
void Shop::markSelected(const std::vector<Tile*>& tiles, int index, ShopTile*& selected) {
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (!tiles[i]) continue;
        if (static_cast<int>(i) == index) {
            tiles[i]->Select();
            selected = tiles[i];
        } else {
            tiles[i]->Unselect();
        }
    }
}

// ---- tabs ----------------------------------------------------------------------------------

void Shop::_OpenTubeShop(Toggle* tgl) {
    // A toggle that has just been switched off is ignored; only the tab being opened sets the
    // state.
    if (!tgl || !tgl->isOn()) return;
    _shopState = 0;
    _currentPrice = rndTubePrice;
    if (rndText) rndText->text = std::to_string(_currentPrice);
    CheckTubeShop();
}

void Shop::_OpenBGShop(Toggle* tgl) {
    if (!tgl || !tgl->isOn()) return;
    // State and price are set before CheckBGShop, which reads both. With 1500 drops and the
    // default prices the random button is enabled on the tube tab (1000) and disabled here (2000).
    _shopState = 1;
    _currentPrice = rndBGPrice;
    if (rndText) rndText->text = std::to_string(_currentPrice);
    CheckBGShop();
}

bool Shop::CheckTubeShop() {
    return checkTab(0);
}

bool Shop::CheckBGShop() {
    return checkTab(1);
}

// Both a question and a refresh. It can be asked about either tab, as NotifiAds does, but it
// touches the shared buttons only when that tab is the open one.
bool Shop::checkTab(int tab) {
    const int locked = tab == 0 ? LockedCount(tubeUIs) : LockedCount(BGUIs);
    const int balance = Balance();
    if (_shopState == tab) {
        // The free drops button hides too once the open tab has nothing left to unlock.
        Show(rewardBtn, locked > 0);
        Show(rndBtn, locked > 0);
        if (rndBtn) rndBtn->interactable = balance >= _currentPrice;
    }
    // Uses the asked tab's own price, since _currentPrice belongs to the open one. With 1500 drops
    // and default prices, tab 0 can be true while tab 1 is false, whichever is open.
    return locked > 0 && balance >= (tab == 0 ? rndTubePrice : rndBGPrice);
}

void Shop::refresh() {
    if (_shopState == 0)
        CheckTubeShop();
    else
        CheckBGShop();
}

// ---- selection -----------------------------------------------------------------------------

void Shop::SelectTube(TubeUI* tubeUI) {
    if (!tubeUI || tubeUI == selectedTubeUI) return;
    if (selectedTubeUI) selectedTubeUI->Unselect();
    tubeUI->Select();
    selectedTubeUI = tubeUI;
    for (size_t i = 0; i < tubeUIs.size(); ++i)
        if (tubeUIs[i] == tubeUI)
            if (chooseTubeStyle) chooseTubeStyle(static_cast<int>(i));
}

// Ownership is not checked here; BGUI::_Click turns away locked tiles before it calls.
void Shop::SelectBG(BGUI* bgui) {
    if (!bgui || bgui == selectedBGUI) return;
    if (selectedBGUI) selectedBGUI->Unselect();
    bgui->Select();
    selectedBGUI = bgui;
    for (size_t i = 0; i < BGUIs.size(); ++i)
        if (BGUIs[i] == bgui)
            if (ThemeManager* theme = ThemeManager::instance()) theme->SetBg(static_cast<int>(i));
}

void Shop::sort() {
    // Every tile keeps its own place, in list order, owned or not: a purchase unlocks a tile where it
    // stands, so the grid never reshuffles under the player's finger and each item is always found
    // where it was last seen.
    for (ShopTile* tile : std::vector<ShopTile*>(tubeUIs.begin(), tubeUIs.end()))
        if (tile) tile->gameObject()->SetAsLastSibling();
    for (ShopTile* tile : std::vector<ShopTile*>(BGUIs.begin(), BGUIs.end()))
        if (tile) tile->gameObject()->SetAsLastSibling();
}

// ---- random unlock -------------------------------------------------------------------------

void Shop::_Random() {
    // A balance equal to the price is enough.
    if (Balance() < _currentPrice) return;
    // The buttons hide on a tab with nothing left to unlock; a press that still arrives must not pay
    // for nothing.
    if ((_shopState == 0 ? LockedCount(tubeUIs) : LockedCount(BGUIs)) == 0) return;
    DataManager* data = DataManager::instance();
    if (!data) return;
    {
        // The batch lasts until the end of this block, so the charge and the unlock flag both have
        // to be written inside it.
        Prefs::Batch batch;
        // The price is taken first; if the charge is refused, no event is raised and no item is
        // unlocked.
        if (!data->AddWaterDrop(-_currentPrice)) return;
        // Subscribers run after the charge but before the pick, so a NotifiAds check made here
        // still counts the coming item as locked.
        if (buyRnd.HasSubscribers()) buyRnd.Invoke();
        if (_shopState == 0)
            randomTube();
        else
            randomBG();
    }
    // Runs after the unlock, so the buttons hide if that was the tab's last locked item.
    refresh();
}

template <class Tile>
void Shop::randomPick(const std::vector<Tile*>& tiles, const char* content) {
    std::vector<Tile*> lockedTiles;
    for (Tile* tile : tiles)
        if (tile && tile->locked()) lockedTiles.push_back(tile);
    if (lockedTiles.empty()) return;
    Tile* tile = lockedTiles[Random::Range(0, static_cast<int>(lockedTiles.size()))];
    if (tile->lockUI) tile->lockUI->UnLock();
    sort();
    if (unlockItemPanel) unlockItemPanel->Show(content, tile->iconSpr, tile->gameObject()->name);
}

void Shop::randomTube() {
    randomPick(tubeUIs, kTubeUnlockedText);
}

void Shop::randomBG() {
    randomPick(BGUIs, kBgUnlockedText);
}

// ---- free drops ----------------------------------------------------------------------------

void Shop::checkWaterDropAds() {
    GameManager* gm = GameManager::instance();
    const bool watched = !gm || gm->watchedAdsWaterDrop();
    if (adsEffect) adsEffect->SetEnabled(!watched);
    if (rewardBtn) rewardBtn->interactable = !watched;
    if (adsText) adsText->text = watched ? "CLAIMED" : "FREE";
    _shownWait = -1;
    showNextFree();
}

std::string Shop::NextFreeText(int64_t seconds) {
    if (seconds < 60) return "Next in " + std::to_string(std::max<int64_t>(1, seconds)) + " s";
    const int64_t minutes = (seconds + 59) / 60;  // never "0 min" while there is time left
    if (minutes < 60) return "Next in " + std::to_string(minutes) + " min";
    return "Next in " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// The wait is read from the clock each frame and written only when what it says changes; at the end of
// the wait the offer opens again while the shop stays open.
void Shop::showNextFree() {
    GameManager* gm = GameManager::instance();
    const int64_t wait = gm ? gm->SecondsUntilNextFreeDrops() : 0;
    _nextCheck = Time::unscaledTime + kNextFreeCheckSeconds;
    const bool opened = _shownWait > 0 && wait == 0;
    if (wait != _shownWait && nextFreeText) nextFreeText->text = wait > 0 ? NextFreeText(wait) : "";
    _shownWait = wait;
    if (opened) checkWaterDropAds();
}

void Shop::Update() {
    if (Time::unscaledTime >= _nextCheck) showNextFree();
    // Under the free-drops button only while the button is there (a tab with nothing left hides it).
    if (nextFreeText) {
        const bool shown = _shownWait > 0 && rewardBtn && rewardBtn->gameObject()->activeSelf();
        if (nextFreeText->gameObject()->activeSelf() != shown) nextFreeText->gameObject()->SetActive(shown);
    }
}

void Shop::_WatchWaterDropAds() {
    GameManager* gm = GameManager::instance();
    if (!gm || gm->watchedAdsWaterDrop()) return;
    auto* bridge = Tovrin::Bridge::BridgeController::instance();
    if (!bridge) return;
    // The reward may come frames later, when the shop may be gone.
    Handle<Shop> self(this);
    const CallbackEvent reward([self] {
        if (Shop* shop = self.get()) shop->onFreeDropsRewarded();
    });
    AskRewarded([&](const CallbackEvent& closed) { return bridge->ShowRewardedAd(reward, closed); },
                advertAnswered);
}

void Shop::onFreeDropsRewarded() {
    GameManager* gm = GameManager::instance();
    DataManager* data = DataManager::instance();
    // Both managers are needed before anything changes: one holds the drops, the other the day's
    // mark.
    if (!gm || !data) return;
    // A second reward for the same day (a late duplicate) pays nothing.
    if (gm->watchedAdsWaterDrop()) {
        Log::Info("shop: today's free drops were already paid; a second reward is refused");
        return;
    }
    if (rewardBtn) rewardBtn->interactable = false;
    {
        Prefs::Batch batch;
        data->AddWaterDrop(kFreeDrops);
        gm->WatchWaterDropAds();
    }
    // Reads the mark just written, so the button text turns to CLAIMED.
    checkWaterDropAds();
    // The larger balance can enable the random button: 1900 drops plus 200 is 2100, enough for a
    // background at the default 2000.
    refresh();
    if (thanksPanel) thanksPanel->SetActive(true);
}
