// The shop: tube styles and backgrounds bought by random unlock for drops, selection of owned items,
// and once a day 200 free drops for a rewarded video. Tiles keep their index (the item's id) while
// sorting moves owned tiles to the front on screen.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/AdvertAnswer.h"
#include "core/MFunc.h"
#include "core/Singleton.h"

class BGUI;
class DataManager;
class Button;
class GameObject;
class ShopTile;
class Text;
class Toggle;
class TubeUI;
class UnlockItemPanel;

class Shop : public Singleton<Shop> {
public:
    static constexpr int kFreeDrops = 200;
    static constexpr const char* kTubeUnlockedText = "Congratulations!\n\nYou just have unlocked a new tube";
    static constexpr const char* kBgUnlockedText =
        "Congratulations!\n\nYou just have unlocked a new background";

    // ---- design time ----
    int rndTubePrice = 1000;
    int rndBGPrice = 2000;
    Button* rndBtn = nullptr;
    Button* rewardBtn = nullptr;
    Text* rndText = nullptr;
    Text* adsText = nullptr;
    // When the next free drops come, counting down while they are claimed (optional).
    Text* nextFreeText = nullptr;
    // The reward button's attention wobble (an AdsEffect), on while free drops can be claimed.
    Component* adsEffect = nullptr;
    // The play controller's tube style: read to mark the selected tile, chosen by a tube tile. Wired
    // by the scene; without them the first style shows as selected and a choice changes nothing.
    std::function<int()> tubeStyle;
    std::function<void(int)> chooseTubeStyle;
    GameObject* thanksPanel = nullptr;
    UnlockItemPanel* unlockItemPanel = nullptr;
    std::vector<TubeUI*> tubeUIs;
    std::vector<BGUI*> BGUIs;
    // Raised after a random unlock was paid for, before the item is picked.
    MFunc buyRnd;
    // Told when the free-drops video was not there or was closed before its reward.
    AdvertAnswered advertAnswered;

    // Whether an item of the kind is locked and the balance reaches its price; refreshes the open
    // tab's buttons when it is that kind's tab.
    bool CheckTubeShop();
    bool CheckBGShop();
    void _OpenTubeShop(Toggle* tgl);
    void _OpenBGShop(Toggle* tgl);
    void SelectTube(TubeUI* tubeUI);
    void SelectBG(BGUI* bgui);
    void _Random();
    void _WatchWaterDropAds();

    // The first-start set-up (owns item 0 of each tab, opens the tube tab); runs once, when the shop
    // first shows or earlier when the scene asks, so the first items are owned from the first start.
    void SetUp();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // "Next in 5 h 12 min", "Next in 12 min", "Next in 40 s": the wait shown under the claimed button.
    static std::string NextFreeText(int64_t seconds);

    int shopState() const { return _shopState; }
    int currentPrice() const { return _currentPrice; }

private:
    void sort();
    void checkWaterDropAds();
    void showNextFree();
    void randomTube();
    void randomBG();
    void refresh();
    bool checkTab(int tab);
    void onFreeDropsRewarded();
    template <class Tile>
    void randomPick(const std::vector<Tile*>& tiles, const char* content);
    template <class Tile>
    void markSelected(const std::vector<Tile*>& tiles, int index, ShopTile*& selected);

    int _shopState = 0;
    ShopTile* selectedTubeUI = nullptr;
    ShopTile* selectedBGUI = nullptr;
    int _currentPrice = 0;
    int64_t _shownWait = -1;  // the wait last written into nextFreeText
    double _nextCheck = 0;    // unscaled time of the next look at the clock
    bool _setUp = false;
    // While shown, the open tab follows the balance (drops may arrive from outside the shop).
    Handle<DataManager> _data;
    MFunc::Token _dropToken = 0;
};
