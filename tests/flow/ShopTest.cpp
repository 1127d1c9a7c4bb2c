// The shop as a player meets it in the game scene: first items owned, random unlocks paid for and
// stored together, owned tiles first, selection through the tiles, the daily free drops and the badges.
#include <functional>
#include <map>
#include <set>

#include "FlowFixture.h"
#include "TestAdvertClient.h"
#include "art/Palette.h"
#include "art/Symbols.h"
#include "audio/SoundManager.h"
#include "core/Version.h"
#include "currency/GameManager.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "harness/CommitWatch.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "scenes/GameScene.h"
#include "scenes/PanelDesign.h"
#include "shop/BGUI.h"
#include "shop/LockUI.h"
#include "shop/NotifiAds.h"
#include "shop/Shop.h"
#include "shop/ThemeManager.h"
#include "shop/TubeUI.h"
#include "shop/UnlockItemPanel.h"
#include "tubes/Tube.h"
#include "tubes/WaterLayer.h"
#include "ui/AdsEffect.h"

namespace {

using Tovrin::Bridge::BridgeController;

// The counts come from the key arrays themselves, so the loops and size checks below follow when
// an item is added to either tab.
constexpr int kTubeCount = static_cast<int>(std::size(Design::kTubeObjectIDs));
constexpr int kBgCount = static_cast<int>(std::size(Design::kBgObjectIDs));

// The pointers below stay null until StartGame has run, so each test calls it before any other
// helper. The scene owns the objects and the fixture merely borrows them.
class ShopTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        RegisterGameScenes();
    }
    // Boots the scene and looks up what the other helpers use. Prefs that the scene must see while
    // it loads, such as the level, have to be written before this call. A failed ASSERT inside a
    // helper returns from that helper, not from the test that called it.
    void StartGame() {
        ASSERT_TRUE(harness->StartGame());
        play = GamePlay::instance();
        data = DataManager::instance();
        shopRoot = Find("ShopPanel");
        ASSERT_NE(shopRoot, nullptr);
        shop = shopRoot->GetComponent<Shop>();
    }
    // Goes through the real button instead of activating the panel, then waits out the entrance so
    // that later taps land on pieces that have stopped moving.
    void OpenShop() {
        Tap(GameObject::Find("Top")->FindChild("Shop"));
        Seconds(0.4f);  // the entrance has finished
        ASSERT_TRUE(shopRoot->activeInHierarchy());
    }
    void CloseShop() {
        Tap(shopRoot->FindChild("Card")->FindChild("Close"));
        Seconds(0.4f);
        ASSERT_FALSE(shopRoot->activeSelf());
    }
    // Needs the shop open. The state is checked right after the tap, without a wait, so the switch
    // of tabs has to happen with the press itself.
    void OpenBackgroundTab() {
        Tap(shopRoot->FindChild("Card")->FindChild("BackgroundTab"));
        ASSERT_EQ(shop->shopState(), 1);
    }
    // Makes one random unlock on whichever tab is open. The caller must have opened the shop and
    // set a balance that covers the price. The announcement is closed again before returning, so
    // the next tap reaches the shop and not the panel over it.
    void Buy() {
        Tap(shop->rndBtn->gameObject());
        // The unlock panel announces it; its button closes it.
        ASSERT_TRUE(shop->unlockItemPanel->gameObject()->activeSelf());
        Tap(shop->unlockItemPanel->gameObject()->FindChild("Card")->FindChild("Ok"));
        Seconds(0.4f);
        ASSERT_FALSE(shop->unlockItemPanel->gameObject()->activeSelf());
    }
    // Reads the stored values and not the tiles, so tests can hold the tiles against what was
    // really saved. The result holds item indexes. Any value other than kUnlocked counts as not
    // owned.
    static std::set<int> Owned(const char* const* keys, int n) {
        std::set<int> owned;
        for (int i = 0; i < n; ++i)
            if (Prefs::GetInt(keys[i]) == LockUI::kUnlocked) owned.insert(i);
        return owned;
    }
    void SetBalance(int drops) {
        // AddWaterDrop takes a change, not a total, so the difference is passed and may be
        // negative: going from 5000 to 999 adds -4001.
        data->AddWaterDrop(drops - data->waterDrop());
        ASSERT_EQ(data->waterDrop(), drops);
    }
    GamePlay* play = nullptr;
    DataManager* data = nullptr;
    GameObject* shopRoot = nullptr;
    Shop* shop = nullptr;
};

TEST_F(ShopTest, AFreshInstallOwnsExactlyTheFirstItemOfEachTabBeforeTheShopOpens) {
    StartGame();
    // The panel is still hidden here, so the ownership checked next was stored while the game
    // started and does not depend on the shop being shown.
    EXPECT_FALSE(shopRoot->activeSelf());
    EXPECT_EQ(Owned(Design::kTubeObjectIDs, kTubeCount), (std::set<int>{0}));
    EXPECT_EQ(Owned(Design::kBgObjectIDs, kBgCount), (std::set<int>{0}));
    // One tile per key lets the other tests use the same index for a tile and for its stored item.
    ASSERT_EQ(static_cast<int>(shop->tubeUIs.size()), kTubeCount);
    ASSERT_EQ(static_cast<int>(shop->BGUIs.size()), kBgCount);
    EXPECT_GE(kTubeCount, 8);
    EXPECT_GE(kBgCount, 8);
    // The keys are the players' purchases: all different.
    std::set<std::string> keys;
    for (const char* k : Design::kTubeObjectIDs) keys.insert(k);
    for (const char* k : Design::kBgObjectIDs) keys.insert(k);
    // A set drops duplicates, so a key used twice, within a tab or across both, makes the total
    // come out short: 8 and 8 keys with one repeated would give 15, not 16.
    EXPECT_EQ(static_cast<int>(keys.size()), kTubeCount + kBgCount);
    OpenShop();
    EXPECT_EQ(shop->rndText->text, "1000");
    EXPECT_EQ(shop->adsText->text, "FREE");
    EXPECT_FALSE(shop->rndBtn->interactable);  // no drops yet
    EXPECT_TRUE(shop->tubeUIs[0]->selected());
    EXPECT_TRUE(shop->tubeUIs[1]->lockUI->lockObj->activeSelf());
    EXPECT_FALSE(shop->tubeUIs[0]->lockUI->lockObj->activeSelf());
}

// Buys out both tabs one item at a time, comparing stored ownership before and after each
// purchase. Item 0 is owned from the start, so a tab of n items takes n - 1 unlocks.
TEST_F(ShopTest, EveryUnlockPaysOnceAddsOneNewItemAndTheTilesKeepTheirPlaces) {
    StartGame();
    OpenShop();
    for (int tab = 0; tab < 2; ++tab) {
        // The end of the first pass has already opened this tab, so here the tap lands on an open
        // tab and must leave it open.
        if (tab == 1) OpenBackgroundTab();
        const char* const* keys = tab == 0 ? Design::kTubeObjectIDs : Design::kBgObjectIDs;
        const int n = tab == 0 ? kTubeCount : kBgCount;
        // The prices are written out here and not read from the shop, so a changed price fails the
        // test until it is changed here as well.
        const int price = tab == 0 ? 1000 : 2000;
        EXPECT_EQ(shop->rndText->text, std::to_string(price));
        std::vector<ShopTile*> tiles;
        for (int i = 0; i < n; ++i)
            tiles.push_back(tab == 0 ? static_cast<ShopTile*>(shop->tubeUIs[i]) : shop->BGUIs[i]);
        for (int bought = 1; bought < n; ++bought) {
            SCOPED_TRACE("tab " + std::to_string(tab) + ", unlock " + std::to_string(bought));
            const std::set<int> before = Owned(keys, n);
            // Having exactly the price shows two things at once: an equal balance is enough to
            // enable the button, and the purchase takes the whole price, leaving 0.
            SetBalance(price);  // exactly the price
            ASSERT_TRUE(shop->rndBtn->gameObject()->activeSelf());
            ASSERT_TRUE(shop->rndBtn->interactable);
            Buy();
            EXPECT_EQ(data->waterDrop(), 0);
            const std::set<int> after = Owned(keys, n);
            // One more item in total, with every earlier one still present, means exactly one was
            // added. The size alone would not notice an old item being swapped for two new ones
            // and another lost.
            ASSERT_EQ(after.size(), before.size() + 1);
            for (int i : before) EXPECT_TRUE(after.count(i));
            // Every tile keeps its place on screen, owned or not, and still stands for its own item.
            for (int i = 0; i < n; ++i) EXPECT_EQ(tiles[i]->gameObject()->GetSiblingIndex(), i) << i;
            // The tile's own lock state must be the opposite of what is stored, for every tile and
            // not just the one bought.
            for (int i = 0; i < n; ++i) EXPECT_EQ(tiles[i]->locked(), !after.count(i));
            // The unlock panel showed the new item's own picture and its name.
            int added = -1;
            // The size check above guarantees that some index is in after but not in before, so
            // added no longer holds -1 when it is used to index the tiles.
            for (int i : after)
                if (!before.count(i)) added = i;
            EXPECT_EQ(shop->unlockItemPanel->iconImage->sprite.texture, tiles[added]->iconSpr.texture);
            // Two missing pictures would compare equal in the check above, so the picture must
            // also exist. The empty name is ruled out below for the same reason.
            EXPECT_NE(tiles[added]->iconSpr.texture, nullptr);
            EXPECT_EQ(shop->unlockItemPanel->nameText->text, tiles[added]->gameObject()->name);
            EXPECT_FALSE(tiles[added]->gameObject()->name.empty());
        }
        // All owned: nothing left to buy, so neither the random unlock nor the free drops show here.
        EXPECT_FALSE(shop->rndBtn->gameObject()->activeSelf());
        EXPECT_FALSE(shop->rewardBtn->gameObject()->activeSelf());
        SetBalance(price);
        // The hidden button cannot be tapped, so the handler is called directly. The balance would
        // cover the price, which leaves the lack of locked items as the reason for refusing.
        shop->_Random();  // a press that still arrives pays nothing
        EXPECT_EQ(data->waterDrop(), price);
        if (tab == 0) {
            // The background tab still has its buttons.
            OpenBackgroundTab();
            EXPECT_TRUE(shop->rndBtn->gameObject()->activeSelf());
            EXPECT_TRUE(shop->rewardBtn->gameObject()->activeSelf());
        }
    }
}

// The unlock card holds its picture, the item's name under it and the congratulations above the
// button, each inside the card, none over another.
TEST_F(ShopTest, TheUnlockCardNamesTheItemAndKeepsItsTextAboveTheButton) {
    // Lays the card's pieces out as screen boxes and walks down them, each one having to start
    // where the one before it ended.
    StartGame();
    OpenShop();
    SetBalance(shop->rndTubePrice);
    Tap(shop->rndBtn->gameObject());
    GameObject* card = shop->unlockItemPanel->gameObject()->FindChild("Card");
    ASSERT_TRUE(card->activeInHierarchy());
    // The boxes are measured after the entrance, when the card and its pieces have reached their
    // final places.
    Seconds(0.4f);
    struct Box {
        float top, bottom, left, right;
    };
    // Takes the smallest and largest coordinates of the four corners, so it does not matter in
    // which order they come. Screen y grows downwards, which is why top is the minimum and bottom
    // the maximum.
    auto box = [](GameObject* o) {
        Vec2 c[4];
        RectTransform::Of(o)->GetScreenCorners(c);
        Box b{c[0].y, c[0].y, c[0].x, c[0].x};
        for (const Vec2& p : c)
            b = {std::min(b.top, p.y), std::max(b.bottom, p.y), std::min(b.left, p.x),
                 std::max(b.right, p.x)};
        return b;
    };
    const Box cardBox = box(card);
    const char* order[] = {"Icon", "ItemName", "Content", "Ok"};
    // Holds the lower edge of the last piece seen, beginning with the top of the card so that the
    // first piece is also kept inside it.
    float above = cardBox.top;
    for (const char* name : order) {
        GameObject* piece = card->FindChild(name);
        ASSERT_NE(piece, nullptr) << name;
        const Box b = box(piece);
        EXPECT_GE(b.left, cardBox.left) << name;
        EXPECT_LE(b.right, cardBox.right) << name;
        // One unit of overlap is allowed for rounding: if the icon ends at 300, the name may start
        // at 299 but not at 298.
        EXPECT_GE(b.top, above - 1) << name << " starts under what is above it";
        EXPECT_LE(b.bottom, cardBox.bottom) << name;
        above = b.bottom;
    }
    EXPECT_FALSE(card->FindChild("ItemName")->GetComponent<Text>()->text.empty());
}

// Runs once for each tube style that can be bought, so a pick that could miss some index, the last
// one for instance, would show up here.
TEST_F(ShopTest, WithOneItemLeftThePickIsAlwaysThatItem) {
    StartGame();
    for (int left = 1; left < kTubeCount; ++left) {
        SCOPED_TRACE("left " + std::to_string(left));
        // Written while the shop is closed, so that opening it reads the new ownership. Every
        // style but one is marked owned, and the style bought in the previous round is locked
        // again unless it is the one left over.
        for (int i = 1; i < kTubeCount; ++i)
            Prefs::SetInt(Design::kTubeObjectIDs[i], i == left ? 0 : LockUI::kUnlocked);
        SetBalance(1000);
        OpenShop();
        Buy();
        // All the others were owned beforehand, so a full set can only mean that the pick was the
        // missing one.
        EXPECT_EQ(Owned(Design::kTubeObjectIDs, kTubeCount).size(), static_cast<size_t>(kTubeCount));
        EXPECT_EQ(data->waterDrop(), 0);
        // The next round rewrites the stored ownership and opens the shop through the button at
        // the top, so the panel has to be gone first.
        CloseShop();
    }
}

TEST_F(ShopTest, BelowThePriceNothingIsPaidOrUnlocked) {
    StartGame();
    // One drop short of the 1000 that a tube style costs, the closest balance that must still be
    // refused.
    SetBalance(999);
    OpenShop();
    EXPECT_FALSE(shop->rndBtn->interactable);
    // Calls the handler past the disabled button: the price has to be checked there too, not just
    // in how the button looks.
    shop->_Random();
    EXPECT_EQ(data->waterDrop(), 999);
    EXPECT_EQ(Owned(Design::kTubeObjectIDs, kTubeCount).size(), 1u);
    EXPECT_FALSE(shop->unlockItemPanel->gameObject()->activeSelf());
}

TEST_F(ShopTest, TilesSelectOwnedItemsOnlyAndReselectingDoesNotReload) {
    StartGame();
    // Stored before the shop opens, so its tiles show these items as owned. Tube 1 and background
    // 1 stay locked and serve as the refused taps.
    Prefs::SetInt(Design::kTubeObjectIDs[2], LockUI::kUnlocked);
    Prefs::SetInt(Design::kBgObjectIDs[3], LockUI::kUnlocked);
    OpenShop();
    // A copy of the pointers as they are now. A reload builds other tubes, so comparing the two
    // lists tells whether one happened. The old pointers are compared but never followed.
    const std::vector<Tube*> tubes = play->tubes;
    // The selected tile and a locked one: nothing changes, the level is not reloaded.
    for (ShopTile* tile :
         {static_cast<ShopTile*>(shop->tubeUIs[0]), static_cast<ShopTile*>(shop->tubeUIs[1])}) {
        Tap(tile->gameObject());
        EXPECT_EQ(Prefs::GetInt("CurrentTubeID"), 0);
        EXPECT_EQ(play->tubes, tubes);
        EXPECT_TRUE(shop->tubeUIs[0]->selected());
        EXPECT_FALSE(shop->tubeUIs[1]->selected());
    }
    // An owned one: stored, marked, and the level comes back in that style.
    Tap(shop->tubeUIs[2]->gameObject());
    EXPECT_EQ(Prefs::GetInt("CurrentTubeID"), 2);
    EXPECT_TRUE(shop->tubeUIs[2]->selected());
    EXPECT_FALSE(shop->tubeUIs[0]->selected());
    // The choice is stored and marked at once, but the rebuilt level is given a few frames before
    // the tubes are compared.
    Frames(5);
    EXPECT_NE(play->tubes, tubes);
    EXPECT_EQ(play->currentTubeID(), 2);

    OpenBackgroundTab();
    Tap(shop->BGUIs[1]->gameObject());  // locked
    EXPECT_EQ(ThemeManager::instance()->currentBgID(), 0);
    Tap(shop->BGUIs[3]->gameObject());
    EXPECT_EQ(ThemeManager::instance()->currentBgID(), 3);
    EXPECT_TRUE(shop->BGUIs[3]->selected());
    // Shown again, the shop marks what is stored.
    CloseShop();
    // Opening again must mark both choices from what is stored, including the tube on the tab that
    // is not showing.
    OpenShop();
    EXPECT_TRUE(shop->tubeUIs[2]->selected());
    EXPECT_TRUE(shop->BGUIs[3]->selected());
    EXPECT_EQ(shop->shopState(), 1);  // the open tab survives hiding
}

TEST_F(ShopTest, FreeDropsPayOnceADayThenReadClaimedUntilTheNextLocalDay) {
    // Installed before the game starts, so the scene runs with this client from its first frame.
    // No video is loaded yet, which the first attempt below relies on.
    auto* client = Install<TestAdvertClient>(&BridgeController::SetAdvertClient);
    StartGame();
    OpenShop();
    // No video to show: nothing happens, the offer stays.
    shop->_WatchWaterDropAds();
    Frames(2);
    EXPECT_EQ(data->waterDrop(), 0);
    EXPECT_EQ(shop->adsText->text, "FREE");
    EXPECT_TRUE(shop->adsEffect->enabled());

    client->rewardedLoaded = true;
    Tap(shop->rewardBtn->gameObject());
    // The tap merely starts the video. The drops are paid after Finish(true) reports that it was
    // watched to the end.
    ASSERT_TRUE(client->showing);
    client->Finish(true);
    Frames(2);
    EXPECT_EQ(data->waterDrop(), Shop::kFreeDrops);
    EXPECT_EQ(shop->adsText->text, "CLAIMED");
    EXPECT_FALSE(shop->rewardBtn->interactable);
    EXPECT_FALSE(shop->adsEffect->enabled());
    // The attention effect may be stopped at any point of its movement, so the button has to be
    // put back upright and not left tilted.
    EXPECT_EQ(shop->rewardBtn->transform().localRotation(), 0.0f);
    EXPECT_TRUE(shop->thanksPanel->activeSelf());
    EXPECT_TRUE(GameManager::instance()->watchedAdsWaterDrop());
    Tap(shop->thanksPanel->FindChild("Card")->FindChild("Ok"));
    Seconds(0.4f);
    EXPECT_FALSE(shop->thanksPanel->activeSelf());

    // Later the same day: still claimed. The next local day, opening the shop offers it again.
    CloseShop();
    SetLocalTime({now.year, now.month, now.day, 23, 59, 0});
    OpenShop();
    EXPECT_EQ(shop->adsText->text, "CLAIMED");
    CloseShop();
    SetLocalTime({now.year, now.month, now.day + 1, 0, 1, 0});
    // Two minutes have passed since the last opening, from 23:59 to 0:01. The offer is back
    // because the local date changed, not because 24 hours went by.
    OpenShop();
    EXPECT_EQ(shop->adsText->text, "FREE");
    EXPECT_TRUE(shop->rewardBtn->interactable);
    EXPECT_TRUE(shop->adsEffect->enabled());
}

// Minutes are rounded up before they are split into hours: 18661 seconds is 5 h 11 min and 1 s and
// reads 5 h 12 min, and 3599 reads 1 h 0 min, never 60 min. Below a full minute the text changes
// to seconds, and 0 still reads 1 s.
TEST(ShopNextFree, SaysHowLongInHoursMinutesOrSeconds) {
    const std::pair<int64_t, const char*> cases[] = {{5 * 3600 + 12 * 60, "Next in 5 h 12 min"},
                                                     {5 * 3600 + 11 * 60 + 1, "Next in 5 h 12 min"},
                                                     {24 * 3600, "Next in 24 h 0 min"},
                                                     {3600, "Next in 1 h 0 min"},
                                                     {3599, "Next in 1 h 0 min"},
                                                     {3540, "Next in 59 min"},
                                                     {61, "Next in 2 min"},
                                                     {60, "Next in 1 min"},
                                                     {40, "Next in 40 s"},
                                                     {0, "Next in 1 s"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(Shop::NextFreeText(seconds), text) << seconds;
}

// Claimed free drops say when the next ones come, counting down while the shop stays open, and the
// offer opens again at local midnight without closing the shop.
TEST_F(ShopTest, ClaimedFreeDropsCountDownToTheNextOnes) {
    auto* client = Install<TestAdvertClient>(&BridgeController::SetAdvertClient);
    // From 18:48 to midnight is 5 hours and 12 minutes, the text expected after claiming.
    SetLocalTime({2024, 3, 10, 18, 48, 0});
    StartGame();
    OpenShop();
    Text* next = shop->nextFreeText;
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->gameObject()->activeInHierarchy()) << "nothing to wait for";
    client->rewardedLoaded = true;
    Tap(shop->rewardBtn->gameObject());
    client->Finish(true);
    Frames(2);
    ASSERT_EQ(shop->adsText->text, "CLAIMED");
    EXPECT_TRUE(next->gameObject()->activeInHierarchy());
    EXPECT_EQ(next->text, "Next in 5 h 12 min");
    // Forty seconds before midnight, so the text must have changed from minutes to seconds while
    // the shop stayed open.
    SetLocalTime({2024, 3, 10, 23, 59, 20});
    Seconds(0.5f);
    EXPECT_EQ(next->text, "Next in 40 s");
    // Just past midnight. Nothing is tapped or reopened from here on, so the shop must notice the
    // new day while it is running.
    SetLocalTime({2024, 3, 11, 0, 0, 1});
    Seconds(0.5f);
    EXPECT_EQ(shop->adsText->text, "FREE");
    EXPECT_TRUE(shop->rewardBtn->interactable);
    EXPECT_FALSE(next->gameObject()->activeInHierarchy());
}

TEST_F(ShopTest, TheBadgeTriesItsReasonsInOrderAndRechecksEveryMinute) {
    StartGame();
    GameObject* dot = GameObject::Find("Top")->FindChild("Shop")->FindChild("ShopBadge");
    ASSERT_NE(dot, nullptr);
    NotifiAds* badge = GameObject::Find("Top")->FindChild("Shop")->GetComponent<NotifiAds>();
    // Free drops unclaimed lights it even with nothing affordable.
    badge->Check();
    EXPECT_TRUE(dot->activeSelf());
    // The first three fields switch the badge's reasons on or off: free drops, an affordable tube
    // style, an affordable background. The other fields are the state to judge and whether the dot
    // should then be lit.
    struct Case {
        bool ads, tube, bg;
        bool watched;
        int drops;
        bool lit;
    };
    // Each row singles out one condition. With free drops claimed and the tube reason off, 1000
    // drops leave the dot dark because a background costs 2000, and 2000 light it. With every
    // reason off, even 5000 drops do not.
    const Case cases[] = {
        {true, true, true, false, 0, true},        {false, true, true, false, 0, false},
        {true, true, true, true, 0, false},        {true, true, true, true, 999, false},
        {true, true, true, true, 1000, true},      {true, false, true, true, 1000, false},
        {true, false, true, true, 2000, true},     {true, false, false, true, 5000, false},
        {false, false, false, false, 5000, false},
    };
    for (const Case& c : cases) {
        Prefs::SetInt("WatchedAdsWaterDrop", c.watched ? 2021 : 0);
        SetBalance(c.drops);
        badge->notifiAds = c.ads;
        badge->notifiTube = c.tube;
        badge->notifiBg = c.bg;
        // Called directly because writing the stored flag or the reason switches raises no event
        // the badge could react to.
        badge->Check();
        EXPECT_EQ(dot->activeSelf(), c.lit)
            << c.ads << c.tube << c.bg << " watched " << c.watched << " drops " << c.drops;
    }
    // A change that raises nothing (the stored flag written behind its back) shows within a minute.
    badge->notifiAds = true;
    Prefs::SetInt("WatchedAdsWaterDrop", 2021);
    SetBalance(0);
    ASSERT_FALSE(dot->activeSelf());
    Prefs::SetInt("WatchedAdsWaterDrop", 0);
    // Thirty seconds is still inside the minute, so the dot must stay dark. The 31 that follow
    // make 61 and take it past the next check.
    Seconds(30);
    EXPECT_FALSE(dot->activeSelf());
    Seconds(31);
    EXPECT_TRUE(dot->activeSelf());
    // The balance event lights it at once.
    Prefs::SetInt("WatchedAdsWaterDrop", 2021);
    SetBalance(1000);
    EXPECT_TRUE(dot->activeSelf());
}

TEST_F(ShopTest, TabBadgesHideOnTheOpenTab) {
    StartGame();
    // Enough for either price, so a badge that is hidden below is hidden because its tab is open,
    // not for lack of drops.
    SetBalance(5000);
    OpenShop();
    GameObject* card = shopRoot->FindChild("Card");
    GameObject* tubeBadge = card->FindChild("TubeTab")->FindChild("Badge");
    GameObject* bgBadge = card->FindChild("BackgroundTab")->FindChild("Badge");
    EXPECT_FALSE(tubeBadge->activeSelf());
    EXPECT_TRUE(bgBadge->activeSelf());
    // The badge and the dot inside it are separate objects: the badge goes away on the open tab,
    // while the dot tells whether something there can be bought.
    EXPECT_TRUE(bgBadge->FindChild("Dot")->activeSelf());  // backgrounds are affordable
    OpenBackgroundTab();
    EXPECT_TRUE(tubeBadge->activeSelf());
    EXPECT_FALSE(bgBadge->activeSelf());
}

}  // namespace

namespace {

TEST_F(ShopTest, SymbolsMarkEveryBandWithItsOwnColoursSymbolWhileSwitchedOn) {
    // Must be stored before the game starts, since that decides which level is loaded. The check
    // for at least four colours further down depends on this level having them.
    Prefs::SetInt("currentLevel", 30);
    StartGame();
    Frames(2);
    auto each = [&](const std::function<void(WaterLayer*)>& fn) {
        for (Tube* t : play->tubes)
            for (WaterLayer* w : t->waterLayers) fn(w);
    };
    each([](WaterLayer* w) { EXPECT_FALSE(w->symbolRenderer->enabled()); });  // off on a fresh install
    ThemeManager::instance()->SetSymbols(true);
    Frames(1);
    std::map<int, const Texture*> byColour;
    std::set<const Texture*> textures;
    each([&](WaterLayer* w) {
        // A negative colour means that the layer holds no water, so it must show no symbol even
        // while symbols are on. The return skips this layer, and the walk goes on with the next.
        if (w->colorID < 0) {
            EXPECT_FALSE(w->symbolRenderer->enabled());
            return;
        }
        EXPECT_TRUE(w->symbolRenderer->enabled());
        const Texture* tex = w->symbolRenderer->sprite.texture.get();
        ASSERT_NE(tex, nullptr);
        // emplace stores the symbol the first time a colour is met and otherwise leaves the entry
        // alone, so it always points to the first symbol seen for that colour. Every later band of
        // the colour is compared with that one.
        auto [it, fresh] = byColour.emplace(w->colorID, tex);
        EXPECT_EQ(it->second, tex) << "colour " << w->colorID << " wears two symbols";
        if (fresh) textures.insert(tex);
    });
    EXPECT_GE(byColour.size(), 4u);
    // Each colour added its symbol to the set once, so the sizes differ as soon as two colours
    // share one: five colours with a shared symbol give four textures.
    EXPECT_EQ(textures.size(), byColour.size()) << "two colours share a symbol";
    EXPECT_TRUE(ThemeManager::symbols());
    EXPECT_EQ(Prefs::GetInt("symbols"), 2021);
    ThemeManager::instance()->SetSymbols(false);
    Frames(1);
    each([](WaterLayer* w) { EXPECT_FALSE(w->symbolRenderer->enabled()); });
}

TEST(SymbolArt, ThereIsASymbolForEveryColourOfThePalette) {
    // Spare symbols are fine, but one too few would leave a colour without a mark of its own.
    EXPECT_GE(Symbols::Count(), static_cast<int>(Palette::Colors().size()));
}

}  // namespace

namespace {

TEST_F(ShopTest, EveryButtonAndSwitchOfThePanelsClicks) {
    StartGame();
    const auto click = SoundManager::instance()->btnClickClip;
    // Looks through the sources of the whole scene for one playing the click clip itself, so music
    // and other effects do not count as an answer to a press.
    auto clicking = [&] {
        std::vector<AudioSource*> sources;
        for (GameObject* root : World::Get().roots()) root->GetComponentsInChildren<AudioSource>(sources);
        for (AudioSource* s : sources)
            if (s->clip == click && s->isPlaying()) return true;
        return false;
    };
    GameObject* card = shopRoot->FindChild("Card");
    GameObject* settings = Find("SettingsPanel");
    ASSERT_NE(settings, nullptr);
    // Each entry looks its target up when it is pressed, not when the list is built. The order
    // matters: the shop is opened, used and closed before the settings are reached.
    const std::vector<std::function<GameObject*()>> presses = {
        [] { return GameObject::Find("Top")->FindChild("Shop"); },
        [&] { return shop->tubeUIs[0]->gameObject(); },
        [&] { return card->FindChild("BackgroundTab"); },
        [&] { return card->FindChild("BackgroundTab"); },  // already open: still answers
        [&] { return card->FindChild("Close"); },
        [] { return GameObject::Find("Top")->FindChild("Settings"); },
        [&] { return settings->FindChild("Card")->FindChild("MusicRow")->FindChild("Switch"); },
        [&] { return settings->FindChild("Card")->FindChild("Close"); },
    };
    for (size_t i = 0; i < presses.size(); ++i) {
        Seconds(0.5f);  // the previous click has ended, any panel has finished moving
        // The scene must be silent of clicks before the press, or a click left over from the
        // previous one would be taken for this one's.
        ASSERT_FALSE(clicking()) << i;
        Tap(presses[i]());
        EXPECT_TRUE(clicking()) << "press " << i;
    }
    EXPECT_FALSE(SoundManager::instance()->music());  // the music switch was flipped off
}

// The back key (Escape, a phone's back button) closes what is in front, one panel a press.
TEST_F(ShopTest, TheBackKeyClosesTheFrontPanelFirst) {
    StartGame();
    OpenShop();
    SetBalance(shop->rndTubePrice);
    Tap(shop->rndBtn->gameObject());
    GameObject* unlock = shop->unlockItemPanel->gameObject();
    ASSERT_TRUE(unlock->activeSelf());
    harness->PressKey(static_cast<int>(Key::Escape));
    Seconds(0.4f);
    EXPECT_FALSE(unlock->activeSelf());
    EXPECT_TRUE(shopRoot->activeSelf()) << "one press, one panel";
    harness->PressKey(static_cast<int>(Key::Escape));
    Seconds(0.4f);
    EXPECT_FALSE(shopRoot->activeSelf());

    Tap(GameObject::Find("Top")->FindChild("Settings"));
    Seconds(0.4f);
    GameObject* settings = Find("SettingsPanel");
    ASSERT_TRUE(settings->activeSelf());
    // The settings name the version the game was built as.
    EXPECT_EQ(settings->FindChild("Card")->FindChild("Version")->GetComponent<Text>()->text,
              std::string("Version ") + kGameVersion);
    harness->PressKey(static_cast<int>(Key::Escape));
    Seconds(0.4f);
    EXPECT_FALSE(settings->activeSelf());
    // With no panel left to close, the key must not fall through and take the board away.
    harness->PressKey(static_cast<int>(Key::Escape));  // nothing open: the board stays as it is
    EXPECT_TRUE(play->gameObject()->activeInHierarchy());
}

// An unlock and its price are one commit: at every moment a kill could come, the file holds both or
// neither (a price paid for nothing, or an item for free, never).
TEST_F(ShopTest, AKillAtAnyCommitKeepsAnUnlockAndItsPriceTogether) {
    // The balance and every item key of both tabs are watched together, so each snapshot shows
    // what a restart after that commit would find.
    std::vector<std::string> keys{"waterDrop"};
    for (const char* k : Design::kTubeObjectIDs) keys.push_back(k);
    for (const char* k : Design::kBgObjectIDs) keys.push_back(k);
    CommitWatch watch(keys);
    StartGame();
    SetBalance(100000);
    OpenShop();
    // Marks where the purchases begin. Commits before this point hand out the first items and set
    // the balance, where drops and items change without belonging together.
    const size_t from = watch.commits().size();  // the first items are given, not bought
    Buy();
    Buy();
    OpenBackgroundTab();
    Buy();
    auto unlocked = [](const CommitWatch::Snapshot& s) {
        int n = 0;
        // The balance is left out by its key, since it is a plain number that could happen to
        // equal the unlocked value.
        for (const auto& [key, value] : s) n += key != "waterDrop" && value == LockUI::kUnlocked;
        return n;
    };
    int purchases = 0;
    // The loop looks back at commit i - 1, so there must be at least one commit before the first
    // purchase, or the unsigned index would wrap around.
    ASSERT_GT(from, 0u);
    for (size_t i = from; i < watch.commits().size(); ++i) {
        const auto& before = watch.commits()[i - 1];
        const auto& after = watch.commits()[i];
        const bool paid = after.at("waterDrop") < before.at("waterDrop");
        const bool gained = unlocked(after) > unlocked(before);
        // A tube bought whole shows as 100000 to 99000 drops and 2 to 3 items in a single commit.
        // Were the price written in one commit and the item in the next, both would fail: paid
        // without gained, then gained without paid.
        EXPECT_EQ(paid, gained) << "commit " << i << ": drops " << before.at("waterDrop") << " -> "
                                << after.at("waterDrop") << ", items " << unlocked(before) << " -> "
                                << unlocked(after);
        purchases += paid && gained;
    }
    // Two tubes and one background. Without this count the loop would also pass if no purchase had
    // been committed at all.
    EXPECT_EQ(purchases, 3);
}

}  // namespace
