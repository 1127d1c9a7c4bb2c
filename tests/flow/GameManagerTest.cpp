// The daily free-drops offer on the local calendar: fresh install, watched for the rest of the day,
// renewed at local midnight, and a clock set backwards.
#include "FlowFixture.h"
#include "currency/GameManager.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"

namespace {

// The offer's state lives in two stored keys: lastWaterDropAds holds a day number as text and
// WatchedAdsWaterDrop holds the watched mark. Reading watchedAdsWaterDrop() can rewrite both, so
// the order of reads and clock changes within a test matters.
class GameManagerTest : public FlowTest {
protected:
    GameManager* Make() {
        GameManager* gm = nullptr;
        harness->Build([&] { gm = GameObject::Create("GameManager")->AddComponent<GameManager>(); });
        return gm;
    }
};

struct DayCase {
    Platform::DateTime when;
    int64_t day;
};

TEST_F(GameManagerTest, DaysCountFromTwelfthOfDecember2020LocalMidnight) {
    const DayCase cases[] = {
        {{2020, 12, 12, 0, 0, 0}, 0},   {{2020, 12, 12, 23, 59, 59}, 0}, {{2020, 12, 13, 0, 0, 0}, 1},
        {{2021, 1, 1, 12, 0, 0}, 20},   {{2021, 12, 12, 0, 0, 0}, 365},  {{2024, 3, 1, 0, 0, 0}, 1175},
        {{2020, 12, 11, 23, 0, 0}, 0},  // an hour before day 0 truncates toward zero
        {{2020, 12, 10, 12, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        SetLocalTime(c.when);
        EXPECT_EQ(GameManager::spanDays(), c.day) << c.when.year << "-" << c.when.month << "-" << c.when.day;
    }
}

TEST_F(GameManagerTest, OfferRenewsAtLocalMidnight) {
    GameManager* gm = Make();
    int notified = 0;
    gm->onAdsNotifiChanged.Add([&] { ++notified; });

    SetLocalTime({2024, 3, 10, 23, 58, 0});
    EXPECT_FALSE(gm->watchedAdsWaterDrop());  // fresh install: stores today, not watched
    EXPECT_EQ(Prefs::GetString("lastWaterDropAds"), std::to_string(GameManager::spanDays()));
    EXPECT_EQ(notified, 0);

    gm->WatchWaterDropAds();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(Prefs::GetInt("WatchedAdsWaterDrop"), 2021);
    SetLocalTime({2024, 3, 10, 23, 59, 59});
    EXPECT_TRUE(gm->watchedAdsWaterDrop());

    // Only two minutes and one second have passed since the watch, so it is the change of calendar
    // day that renews the offer, not 24 elapsed hours.
    SetLocalTime({2024, 3, 11, 0, 0, 1});
    EXPECT_FALSE(gm->watchedAdsWaterDrop());
    EXPECT_EQ(Prefs::GetInt("WatchedAdsWaterDrop"), 0);
    EXPECT_EQ(notified, 1);  // the daily reset is silent
}

// The first read stores day 1185. Day 1183 is earlier, so the watched mark stands; day 1186 is
// later, so the offer renews.
TEST_F(GameManagerTest, ClockSetBackwardsKeepsTheStoredAnswer) {
    GameManager* gm = Make();
    SetLocalTime({2024, 3, 11, 9, 0, 0});
    EXPECT_FALSE(gm->watchedAdsWaterDrop());
    gm->WatchWaterDropAds();
    SetLocalTime({2024, 3, 9, 9, 0, 0});
    EXPECT_TRUE(gm->watchedAdsWaterDrop());
    SetLocalTime({2024, 3, 12, 9, 0, 0});
    EXPECT_FALSE(gm->watchedAdsWaterDrop());
}

TEST_F(GameManagerTest, OnlyExactly2021ReadsAsWatched) {
    GameManager* gm = Make();
    // With today already stored, no renewal can clear the mark, and the answer depends on the
    // mark's value alone.
    Prefs::SetString("lastWaterDropAds", std::to_string(GameManager::spanDays()));
    for (int stored : {0, 1, 2020, 2022, -2021}) {
        Prefs::SetInt("WatchedAdsWaterDrop", stored);
        EXPECT_FALSE(gm->watchedAdsWaterDrop()) << stored;
    }
    Prefs::SetInt("WatchedAdsWaterDrop", 2021);
    EXPECT_TRUE(gm->watchedAdsWaterDrop());
}

TEST_F(GameManagerTest, UnreadableStoredDayRenewsTheOffer) {
    GameManager* gm = Make();
    // The mark is set first, so a false answer can only come from the renewal and not from an
    // empty store.
    Prefs::SetInt("WatchedAdsWaterDrop", 2021);
    Prefs::SetString("lastWaterDropAds", "yesterday");
    EXPECT_FALSE(gm->watchedAdsWaterDrop());
    EXPECT_EQ(Prefs::GetString("lastWaterDropAds"), std::to_string(GameManager::spanDays()));
}

}  // namespace
