// Water palette values. Tuned by hand from named anchor colours and nudged until every pair stays
// apart for deuteranopia and protanopia as well as normal vision; do not reorder.
#include "art/Palette.h"

#include "art/ColorVision.h"

namespace {
struct Entry {
    const char* name;
    uint32_t rgb;
};

// The first three colours are what the earliest levels use: keep them the most familiar.
constexpr Entry kEntries[] = {
    {"red", 0xF24038},    {"blue", 0x3C80F4},   {"yellow", 0xFFDB38}, {"green", 0x249344},
    {"purple", 0x8C31C3}, {"orange", 0xFD9000}, {"pink", 0xF06094},   {"sky", 0x4AC5FA},
    {"teal", 0x047972},   {"brown", 0x7C4620},  {"mint", 0x8EEBC3},   {"navy", 0x002F88},
    {"grey", 0x9AA0AB},   {"maroon", 0x85163B},
};
constexpr int kCount = static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0]));

int Wrap(int id) {
    return ((id % kCount) + kCount) % kCount;
}

Color FromRgb(uint32_t v) {
    return Color::RGB8(static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                       static_cast<int>(v & 0xff));
}
}  // namespace

int Palette::Count() {
    return kCount;
}

Color Palette::Get(int id) {
    return FromRgb(kEntries[Wrap(id)].rgb);
}

Color Palette::Surface(int id) {
    // A fixed step up in lightness with a little less chroma: the same colour, catching the light.
    Vec3 lab = ColorVision::ToLab(Get(id));
    lab.x = std::min(97.0f, lab.x + 10.0f);
    lab.y *= 0.9f;
    lab.z *= 0.9f;
    return ColorVision::FromLab(lab);
}

const char* Palette::Name(int id) {
    return kEntries[Wrap(id)].name;
}

const std::vector<Color>& Palette::Colors() {
    static const std::vector<Color> colors = [] {
        std::vector<Color> v;
        for (int i = 0; i < kCount; ++i) v.push_back(Get(i));
        return v;
    }();
    return colors;
}
