// Keeps the once-a-day free-drops offer: whether today's rewarded video was watched. Days are counted
// by the local clock from 12 December 2020; the offer renews on the first read after local midnight.
#pragma once
#include <cstdint>

#include "core/MFunc.h"
#include "core/Singleton.h"

class GameManager : public Singleton<GameManager> {
public:
    MFunc onAdsNotifiChanged;

    // Local time since 12 December 2020 00:00 local, in whole days (truncated toward zero).
    static int64_t spanDays();
    bool watchedAdsWaterDrop();
    void WatchWaterDropAds();
    // Seconds until the free drops can be claimed again: 0 while they can be now; otherwise until the
    // local midnight after the day they were last claimed.
    int64_t SecondsUntilNextFreeDrops();

private:
    int64_t lastWaterDropAds() const;
    void setLastWaterDropAds(int64_t day);
};
