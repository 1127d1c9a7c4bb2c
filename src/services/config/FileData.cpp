// Reading the configuration record. A number where a whole number is expected must be one that fits.
#include "services/config/FileData.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/BoundedJson.h"

namespace {
using nlohmann::json;

// Leaves `out` untouched when the key is missing or null, so the caller's existing value serves as
// the default. Anything else either fits an int or throws; nothing is clamped or rounded.
void Read(const json& j, const char* name, int& out) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    if (it->is_number_integer()) {
        const auto v = it->get<long long>();
        // 3000000000 fits a long long but not an int, so it skips the return and falls through to
        // the throw at the end.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(v);
            return;
        }
    } else if (it->is_number_unsigned() || it->is_number_float()) {
        const double v = it->get<double>();
        // A number written as 5.0 is accepted as 5, while 2.5 differs from its floor and is
        // refused. The range test has to come before the cast, since converting a double that
        // doesn't fit an int is undefined.
        if (std::isfinite(v) && v == std::floor(v) && std::abs(v) <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(v);
            return;
        }
    }
    throw FileData::ParseError(std::string("\"") + name + "\" should be a whole number");
}

// Same rule for missing and null as the number reader, but without conversion: a bare 12 throws
// instead of becoming "12".
void Read(const json& j, const char* name, std::string& out) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    if (!it->is_string()) throw FileData::ParseError(std::string("\"") + name + "\" should be a text");
    out = it->get<std::string>();
}
}  // namespace

FileData FileData::FromJson(const std::string& text) {
    bool tooDeep = false;
    const json j = BoundedJson::Parse(text, &tooDeep);
    // Tested before the discarded check so that excessive nesting gets its own message.
    if (tooDeep) throw ParseError("the configuration nests too deep");
    if (j.is_discarded()) throw ParseError("the configuration is not JSON");
    if (!j.is_object()) throw ParseError("the configuration is not a JSON object");
    // Filled locally and returned only at the end, so a throw from any field gives the caller no
    // half-read record.
    FileData d;
    Read(j, "LevelAllowADS", d.LevelAllowADS);
    Read(j, "timeIntersitialDefault", d.timeIntersitialDefault);
    Read(j, "firstTime", d.firstTime);
    Read(j, "enableCrossPromotion", d.enableCrossPromotion);
    Read(j, "iconUrl", d.iconUrl);
    Read(j, "menuShowIcon", d.menuShowIcon);
    Read(j, "endgameShowIcon", d.endgameShowIcon);
    Read(j, "bannerUrl", d.bannerUrl);
    Read(j, "settingShowBanner", d.settingShowBanner);
    Read(j, "endgameShowBanner", d.endgameShowBanner);
    Read(j, "videoUrl", d.videoUrl);
    Read(j, "videoUrlEndGame", d.videoUrlEndGame);
    Read(j, "startShowVideo", d.startShowVideo);
    Read(j, "endgameShowVideo", d.endgameShowVideo);
    Read(j, "androidApp", d.androidApp);
    Read(j, "iosApp", d.iosApp);
    if (auto it = j.find("countries"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw ParseError("\"countries\" should be a list");
        // One malformed entry rejects the whole configuration; entries keep their order and
        // repeated codes are not merged.
        for (const auto& c : *it) {
            if (!c.is_object()) throw ParseError("each of \"countries\" should be an object");
            // Fresh for each entry, so a field left out can't inherit the previous country's
            // value.
            Country country;
            Read(c, "code", country.code);
            Read(c, "banner", country.banner);
            Read(c, "inter", country.inter);
            Read(c, "reward", country.reward);
            Read(c, "native", country.native);
            d.countries.push_back(std::move(country));
        }
    }
    return d;
}
