// The once-a-day free-drops offer. The day is counted on the local calendar from 12 December 2020, so
// the offer renews at the player's own midnight; a clock set backwards keeps the stored answer.
#include "currency/GameManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/Platform.h"
#include "engine/Prefs.h"

namespace {
constexpr const char* kLastKey = "lastWaterDropAds";
constexpr const char* kWatchedKey = "WatchedAdsWaterDrop";
constexpr int kWatched = 2021;
const Platform::DateTime kDayZero{2020, 12, 12, 0, 0, 0};
}  // namespace

int64_t GameManager::spanDays() {
    return Platform::LocalNow().WholeDaysSince(kDayZero);
}

int64_t GameManager::lastWaterDropAds() const {
    const std::string text = Prefs::GetString(kLastKey);
    if (text.empty()) return 0;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Anything that is not a whole decimal number reads as day 0, so the offer simply renews.
    if (errno != 0 || end == text.c_str() || *end != '\0') return 0;
    return value;
}

void GameManager::setLastWaterDropAds(int64_t day) {
    Prefs::SetString(kLastKey, std::to_string(day));
}

bool GameManager::watchedAdsWaterDrop() {
    if (lastWaterDropAds() >= spanDays()) return Prefs::GetInt(kWatchedKey) == kWatched;
    setLastWaterDropAds(spanDays());
    Prefs::SetInt(kWatchedKey, 0);
    return false;
}

void GameManager::WatchWaterDropAds() {
    Prefs::SetInt(kWatchedKey, kWatched);
    if (onAdsNotifiChanged.HasSubscribers()) onAdsNotifiChanged.Invoke();
}

int64_t GameManager::SecondsUntilNextFreeDrops() {
    if (!watchedAdsWaterDrop()) return 0;
    const Platform::DateTime now = Platform::LocalNow();
    const int64_t intoToday = now.hour * 3600LL + now.minute * 60LL + now.second;
    // The offer renews on the first day after the stored one (later than today if the clock went back).
    const int64_t days = std::max<int64_t>(1, lastWaterDropAds() + 1 - spanDays());
    return days * 86400 - intoToday;
}
