// The remote configuration record: interstitial pacing, the ad-free levels and the cross-promotion
// content. Read from a JSON object by member name; members it does not know are ignored and absent ones
// keep their defaults.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "services/config/Country.h"

struct FileData {
    int LevelAllowADS = 0;
    int timeIntersitialDefault = 0;
    int firstTime = 0;
    int enableCrossPromotion = 0;
    std::string iconUrl;
    int menuShowIcon = 0;
    int endgameShowIcon = 0;
    std::string bannerUrl;
    int settingShowBanner = 0;
    int endgameShowBanner = 0;
    std::string videoUrl;
    std::string videoUrlEndGame;
    int startShowVideo = 0;
    int endgameShowVideo = 0;
    std::string androidApp;
    std::string iosApp;
    std::vector<Country> countries;

    // What a text that cannot be read as a record raises.
    class ParseError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // Throws ParseError for a text that is not a JSON object, or a known member of the wrong type.
    static FileData FromJson(const std::string& text);
};
