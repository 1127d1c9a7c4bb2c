// The small pictures, interface pictures and backgrounds: declared sizes, real shapes with soft
// edges, tiling where the game relies on it, and PNG output that decodes back to the same pixels.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "art/Backgrounds.h"
#include "art/Icons.h"
#include "art/Pictures.h"
#include "art/Symbols.h"
#include "art/UiArt.h"

namespace {
// Share of pixels whose alpha is strictly between 0 and 1: the soft rim of a shape.
float PartialAlphaShare(const PixelImage& img) {
    int n = 0;
    // Pixels are stored as four bytes with alpha last, so the walk starts at byte 3 and steps by
    // 4. The comparison adds 1 or 0.
    for (size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] > 0 && img.rgba[i] < 255;
    return static_cast<float>(n) / (img.width * img.height);
}

// The mean alpha, from 0 for an empty picture to 1 for a solid one. A half-transparent pixel
// counts as half, so soft rims add their true share.
float Coverage(const PixelImage& img) {
    double sum = 0;
    for (size_t i = 3; i < img.rgba.size(); i += 4) sum += img.rgba[i] / 255.0;
    return static_cast<float>(sum / (img.width * img.height));
}

// Allows alpha up to 0.02, about 5 of 255, so a faint trace of a soft edge passes but a shape cut
// off by the picture's border does not.
bool BorderIsClear(const PixelImage& img) {
    for (int x = 0; x < img.width; ++x) {
        if (img.Get(x, 0).a > 0.02f || img.Get(x, img.height - 1).a > 0.02f) return false;
    }
    for (int y = 0; y < img.height; ++y) {
        if (img.Get(0, y).a > 0.02f || img.Get(img.width - 1, y).a > 0.02f) return false;
    }
    return true;
}

// The largest difference in a single channel, alpha included, so a change in one channel isn't
// averaged away by the others.
float ChannelDistance(Color a, Color b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b), std::fabs(a.a - b.a)});
}

// Reads back our own PNG: stored deflate blocks only, filter 0 on every row.
PixelImage DecodeStoredPng(const std::vector<uint8_t>& png) {
    // PNG stores its numbers with the high byte first, unlike the block lengths inside the deflate
    // data below.
    auto be32 = [&](size_t p) {
        return (uint32_t(png[p]) << 24) | (uint32_t(png[p + 1]) << 16) | (uint32_t(png[p + 2]) << 8) |
               png[p + 3];
    };
    // Skips the 8-byte signature.
    size_t pos = 8;
    int w = 0, h = 0;
    std::vector<uint8_t> z;
    while (pos + 8 <= png.size()) {
        const uint32_t len = be32(pos);
        const std::string type(reinterpret_cast<const char*>(&png[pos + 4]), 4);
        if (type == "IHDR") {
            w = static_cast<int>(be32(pos + 8));
            h = static_cast<int>(be32(pos + 12));
        }
        // The compressed stream may be split over several IDAT chunks, and their contents have to
        // be joined in file order before reading.
        if (type == "IDAT") z.insert(z.end(), png.begin() + pos + 8, png.begin() + pos + 8 + len);
        // Besides its data, a chunk has 4 bytes each of length, type and checksum. The checksum is
        // passed over, not verified.
        pos += 12 + len;
    }
    std::vector<uint8_t> raw;
    // The first two bytes are the zlib header.
    size_t q = 2;
    for (;;) {
        // The lowest bit of a block's first byte marks the final block. Reading whole bytes works
        // only because stored blocks start on byte boundaries; compressed ones would not.
        const bool last = z[q] & 1;
        const size_t n = z[q + 1] | (z[q + 2] << 8);
        // A stored block repeats its length with all bits flipped, which shows that q really
        // points at a block header.
        EXPECT_EQ(n ^ 0xffff, size_t(z[q + 3] | (z[q + 4] << 8)));
        raw.insert(raw.end(), z.begin() + q + 5, z.begin() + q + 5 + n);
        q += 5 + n;
        if (last) break;
    }
    PixelImage img(w, h);
    for (int y = 0; y < h; ++y) {
        // Each row is one filter byte followed by its pixels, so rows are w * 4 + 1 bytes apart.
        // Filter 0 means the pixels are stored as they are and can be copied directly.
        EXPECT_EQ(raw[y * (w * 4 + 1)], 0);
        std::copy_n(raw.begin() + y * (w * 4 + 1) + 1, w * 4, img.rgba.begin() + y * w * 4);
    }
    return img;
}
}  // namespace

TEST(PixelImage, BlendsStraightAlphaLikeSourceOver) {
    PixelImage img(1, 1, Color(0, 0, 1, 1));
    // The colour is opaque, so the half comes only from the last argument, which scales its alpha.
    img.Blend(0, 0, Color(1, 0, 0, 1), 0.5f);
    const Color c = img.Get(0, 0);
    EXPECT_NEAR(c.r, 0.5f, 0.01f);
    EXPECT_NEAR(c.b, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    // Over nothing, the colour keeps its own value and only the alpha is partial.
    PixelImage clear(1, 1);
    clear.Blend(0, 0, Color(0.2f, 0.4f, 0.6f, 0.5f));
    // Had the colour been multiplied by its alpha, green would read 0.2 here.
    EXPECT_NEAR(clear.Get(0, 0).g, 0.4f, 0.01f);
    EXPECT_NEAR(clear.Get(0, 0).a, 0.5f, 0.01f);
    // Two half layers over nothing make three quarters.
    clear.Blend(0, 0, Color(0.2f, 0.4f, 0.6f, 0.5f));
    // The second layer covers half of what the first left open: 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(clear.Get(0, 0).a, 0.75f, 0.01f);
    img.Blend(5, 5, Color(1, 1, 1, 1));  // outside: ignored
}

TEST(PixelImage, PngRoundTripsAcrossSeveralStoredBlocks) {
    // Each row takes 801 bytes, so 120 rows make 96,120, and a stored block holds at most 65,535.
    PixelImage img(200, 120);  // 96 KB of scanlines: more than one 64 KB block
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x)
            img.Set(x, y, Color(x / 199.0f, y / 119.0f, 0.5f, (x + y) % 7 / 6.0f));
    }
    const auto png = img.EncodePng();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    const PixelImage back = DecodeStoredPng(png);
    ASSERT_EQ(back.width, img.width);
    ASSERT_EQ(back.height, img.height);
    // Exact equality of bytes. The alpha pattern includes 0, so the colours of fully transparent
    // pixels must survive as well.
    EXPECT_EQ(back.rgba, img.rgba);
}

TEST(Pictures, WaterBandIsOpaqueWhiteWithALighterSurfaceLine) {
    for (bool line : {false, true}) {
        const PixelImage band = Pictures::WaterBand(line);
        EXPECT_EQ(band.width, 8);
        EXPECT_EQ(band.height, 64);
        // DrawTube in the export test multiplies this picture by the palette colour, so a lower
        // alpha would let the tube's back show through the water.
        for (int y = 0; y < band.height; ++y) EXPECT_EQ(band.Get(3, y).a, 1.0f);
        EXPECT_GT(band.Get(3, 10).r, band.Get(3, 60).r);  // soft shading, lighter near the top
        EXPECT_GT(band.Get(3, 60).r, 0.8f);               // but stays close to the palette colour
        if (line) {
            EXPECT_GT(band.Get(3, 1).r, band.Get(3, 8).r + 0.02f);
        }
    }
}

TEST(Pictures, StreamTilesVerticallyAndHasSoftEdges) {
    const PixelImage s = Pictures::Stream();
    EXPECT_EQ(s.width, 16);
    EXPECT_EQ(s.height, 64);
    for (int x = 0; x < s.width; ++x) {
        // The row after the last is row 0: the step across the seam is no bigger than between rows.
        EXPECT_LT(ChannelDistance(s.Get(x, 0), s.Get(x, s.height - 1)), 0.03f) << x;
    }
    // Column 0 is the soft side and column 8 the middle of the 16.
    EXPECT_LT(s.Get(0, 20).a, 0.2f);
    EXPECT_EQ(s.Get(8, 20).a, 1.0f);
}

TEST(Pictures, WaveTilesSidewaysAboveASolidBase) {
    const PixelImage w = Pictures::Wave();
    // The wave is drawn at 100 pixels per unit, so the picture's size has to follow from the
    // constants or lookups by position would miss it.
    EXPECT_EQ(w.width, static_cast<int>(Pictures::kWaveWidth * 100));
    EXPECT_EQ(w.height, static_cast<int>(Pictures::kWaveHeight * 100));
    for (int y = 0; y < w.height; ++y)
        EXPECT_LT(std::fabs(w.Get(0, y).a - w.Get(w.width - 1, y).a), 0.15f) << y;
    // Below the surface it is solid; well above the crests it is empty; crests in between.
    const int surfaceRow = w.height - static_cast<int>(Pictures::kWaveSurface * 100);
    for (int x = 0; x < w.width; x += 7) EXPECT_EQ(w.Get(x, surfaceRow + 2).a, 1.0f);
    for (int x = 0; x < w.width; x += 7) EXPECT_EQ(w.Get(x, 0).a, 0.0f);
    EXPECT_GT(PartialAlphaShare(w), 0.005f);
}

// The lower bound catches a blank or nearly blank picture, the upper one a filled rectangle, and
// the partial alpha a shape with hard edges.
TEST(Pictures, IconsAndParticlesAreRealShapesWithSoftEdges) {
    struct Case {
        const char* name;
        PixelImage img;
        float minCover, maxCover;
    };
    const Case cases[] = {
        {"drop", Pictures::WaterDrop(96), 0.25f, 0.7f},
        {"hand", Pictures::Hand(128), 0.2f, 0.7f},
        {"sparkle", Pictures::Sparkle(64), 0.05f, 0.6f},
        {"glow", Pictures::Glow(64), 0.05f, 0.5f},
        {"logo", Pictures::Logo(450, 320), 0.15f, 0.8f},
        {"confetti", Pictures::Confetti(32, 18), 0.5f, 0.95f},
    };
    for (const auto& c : cases) {
        const float cover = Coverage(c.img);
        EXPECT_GT(cover, c.minCover) << c.name;
        EXPECT_LT(cover, c.maxCover) << c.name;
        EXPECT_GT(PartialAlphaShare(c.img), 0.005f) << c.name;
        EXPECT_TRUE(BorderIsClear(c.img)) << c.name << " touches its border";
    }
    // The hand's fingertip sits where the header says.
    const PixelImage hand = Pictures::Hand(200);
    // Opaque at row 16 and almost clear at row 6, so the tip of the 200-pixel hand starts between
    // them, on the middle column.
    EXPECT_GT(hand.Get(100, 16).a, 0.9f);
    EXPECT_LT(hand.Get(100, 6).a, 0.1f);
}

TEST(Icons, EveryIconIsDrawnAndDiffersFromTheOthers) {
    std::vector<PixelImage> glyphs;
    std::set<std::string> names;
    for (int i = 0; i < Icons::kCount; ++i) {
        const auto kind = static_cast<IconKind>(i);
        // All glyphs are drawn in the same white, so only their alpha can tell them apart, and the
        // comparison below looks at nothing else.
        glyphs.push_back(Icons::Glyph(kind, 64, Color(1, 1, 1, 1)));
        names.insert(Icons::Name(kind));
        EXPECT_GT(Coverage(glyphs.back()), 0.08f) << Icons::Name(kind);
        EXPECT_TRUE(BorderIsClear(glyphs.back())) << Icons::Name(kind);
    }
    // The set drops duplicates, so a name used twice makes it smaller than the number of icons.
    EXPECT_EQ(names.size(), static_cast<size_t>(Icons::kCount));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            // Counts pixels that are clearly covered in one glyph and not in the other; a gap of
            // more than 128 leaves out small differences along soft rims. More than 204 of the
            // 4,096 pixels must differ, about 5 percent.
            int differ = 0;
            for (size_t k = 3; k < glyphs[i].rgba.size(); k += 4)
                differ += std::abs(glyphs[i].rgba[k] - glyphs[j].rgba[k]) > 128;
            EXPECT_GT(differ, 64 * 64 / 20) << Icons::Name(static_cast<IconKind>(i)) << " looks like "
                                            << Icons::Name(static_cast<IconKind>(j));
        }
    }
}

TEST(Symbols, OneDistinctSymbolPerPaletteColour) {
    ASSERT_GE(Symbols::Count(), 12);
    std::vector<PixelImage> all;
    for (int i = 0; i < Symbols::Count(); ++i) {
        all.push_back(Symbols::Make(i, 48));
        EXPECT_GT(Coverage(all.back()), 0.1f) << i;
        EXPECT_TRUE(BorderIsClear(all.back())) << i;
    }
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            // The same measure as for the icons with a lower bar: more than 69 of 2,304 pixels,
            // about 3 percent.
            int differ = 0;
            for (size_t k = 3; k < all[i].rgba.size(); k += 4)
                differ += std::abs(all[i].rgba[k] - all[j].rgba[k]) > 128;
            EXPECT_GT(differ, 48 * 48 / 33) << "symbol " << i << " looks like " << j;
        }
    }
}

TEST(UiArt, PicturesFillTheirRectangleWithRoundedCorners) {
    struct Case {
        const char* name;
        PixelImage img;
        int w, h;
    };
    const Case cases[] = {
        {"button", UiArt::Button(300, 120, 50, UiArt::Green()), 300, 120},
        {"icon button", UiArt::IconButton(IconKind::Rewind, 140, UiArt::Orange()), 140, 140},
        {"badge", UiArt::Badge(IconKind::Video, 56, Color(1, 0.3f, 0.3f, 1)), 56, 56},
        {"track", UiArt::ProgressTrack(400, 40), 400, 40},
        {"fill", UiArt::ProgressFill(400, 40, Color(0.3f, 0.8f, 0.4f, 1)), 400, 40},
        {"switch", UiArt::Switch(120, 64, true), 120, 64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.img.width, c.w) << c.name;
        EXPECT_EQ(c.img.height, c.h) << c.name;
        EXPECT_LT(c.img.Get(0, 0).a, 0.05f) << c.name;  // rounded corner
        // Only 0.2 is required in the middle, so a translucent picture passes while an empty one
        // fails.
        EXPECT_GT(c.img.Get(c.w / 2, c.h / 2).a, 0.2f) << c.name;
        EXPECT_GT(PartialAlphaShare(c.img), 0.002f) << c.name;
    }
    // The button's face is lighter than its bottom lip.
    const PixelImage b = UiArt::Button(300, 120, 50, UiArt::Green());
    // Row 40 lies on the face, and row 116 is close to the bottom of the 120-pixel button.
    EXPECT_GT(b.Get(150, 40).g, b.Get(150, 116).g);
    // The switch shows its state: the knob is on the right when on, on the left when off.
    const PixelImage on = UiArt::Switch(120, 64, true), off = UiArt::Switch(120, 64, false);
    // The two sample points mirror each other, 32 pixels from either end, which is half the
    // switch's height. The last check makes sure the left side is not just as bright when the knob
    // is on the right.
    EXPECT_GT(on.Get(88, 32).r, 0.9f);
    EXPECT_GT(off.Get(32, 32).r, 0.9f);
    EXPECT_LT(on.Get(32, 32).r, 0.6f);
}

TEST(UiArt, PanelKeepsItsShadowInsideTheMargin) {
    const PixelImage p = UiArt::Panel(400, 300, 40, Color(1, 1, 1, 1), Color(0.5f, 0.7f, 1, 1));
    // The margin depends on the panel's size, so it is asked for with the same width and height as
    // the picture.
    const int m = UiArt::PanelMargin(400, 300);
    EXPECT_GT(m, 0);
    EXPECT_EQ(p.Get(200, 150).a, 1.0f);
    EXPECT_LT(p.Get(200, 0).a, 0.05f);
    // The face ends m rows above the bottom, so this samples two rows below it, where only shadow
    // can be.
    EXPECT_GT(p.Get(200, 300 - m + 2).a, 0.02f);  // the shadow shows below the face
}

TEST(Backgrounds, AtLeastFourCalmOpaqueThemes) {
    const auto all = Backgrounds::MakeAll();
    ASSERT_GE(all.size(), 4u);
    std::set<std::string> names;
    for (const auto& bg : all) {
        names.insert(bg.name);
        EXPECT_EQ(bg.image.width, Backgrounds::kWidth);
        EXPECT_EQ(bg.image.height, Backgrounds::kHeight);
        float minA = 1;
        // Keeps the lowest alpha in the picture, so a single see-through pixel is enough to fail.
        for (size_t i = 3; i < bg.image.rgba.size(); i += 4) minA = std::min(minA, bg.image.rgba[i] / 255.0f);
        EXPECT_EQ(minA, 1.0f) << bg.name;
        // Calm: neighbouring rows never jump (no hard edges when stretched ten times).
        float prev = -1, worst = 0;
        for (int y = 0; y < bg.image.height; ++y) {
            double sum = 0;
            for (int x = 0; x < bg.image.width; ++x) {
                const Color c = bg.image.Get(x, y);
                // Weights the channels by how bright they look to the eye. The weights add up to
                // 1, so white gives 1.
                sum += 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
            }
            const float mean = static_cast<float>(sum / bg.image.width);
            // The starting value of -1 marks that there is no row above the first one to compare
            // with.
            if (prev >= 0) worst = std::max(worst, std::fabs(mean - prev));
            prev = mean;
        }
        // A step of 0.02 is about 5 of 255 levels between the mean brightness of two rows.
        EXPECT_LT(worst, 0.02f) << bg.name;
        // The top and bottom differ: a real gradient, not a flat fill.
        const Color top = bg.image.Get(2, 2), bottom = bg.image.Get(2, bg.image.height - 3);
        EXPECT_GT(ChannelDistance(top, bottom), 0.05f) << bg.name;
        EXPECT_EQ(bg.thumbnail.a, 1.0f);
    }
    EXPECT_EQ(names.size(), all.size());
    // The same picture every time.
    EXPECT_EQ(Backgrounds::Make(0).image.rgba, all[0].image.rgba);
}
