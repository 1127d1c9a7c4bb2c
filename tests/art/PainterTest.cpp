// The painter's tile skipping: every picture the game makes comes out exactly as when every pixel is
// evaluated, and a shape is asked about far fewer pixels than the picture has.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "art/Backgrounds.h"
#include "art/Icons.h"
#include "art/Painter.h"
#include "art/Pictures.h"
#include "art/TubeArt.h"
#include "art/UiArt.h"

namespace {
// Holds a function rather than finished pictures, so the same set can be painted twice, once under
// each setting of the painter's flag.
struct Maker {
    std::string name;
    std::function<std::vector<PixelImage>()> make;
};

// Nothing is painted here; the lambdas run only when the test calls make. A new picture kind must
// be added to this list to be covered by the comparison.
std::vector<Maker> EveryPicture() {
    std::vector<Maker> all = {
        {"logo", [] { return std::vector<PixelImage>{Pictures::Logo(860, 670)}; }},
        {"small pictures",
         [] {
             return std::vector<PixelImage>{Pictures::WaterBand(false), Pictures::WaterBand(true),
                                            Pictures::WaterGloss(),     Pictures::Stream(),
                                            Pictures::Wave(),           Pictures::WaterDrop(64),
                                            Pictures::Hand(160),        Pictures::Sparkle(48),
                                            Pictures::Glow(32),         Pictures::Confetti(24, 14)};
         }},
        {"interface",
         [] {
             std::vector<PixelImage> out = {
                 UiArt::Button(300, 120, 40, UiArt::Green()),
                 UiArt::Panel(900, 1100, 60, Color(1, 1, 1, 1), Color(0.5f, 0.6f, 0.9f, 1)),
                 UiArt::ProgressTrack(700, 40),
                 UiArt::ProgressFill(700, 40, Color(0.3f, 0.6f, 1, 1)),
                 UiArt::Switch(160, 80, true),
                 UiArt::Switch(160, 80, false)};
             // Covers each icon in its three uses, as they go through different drawing calls.
             for (int i = 0; i < Icons::kCount; ++i) {
                 const auto icon = static_cast<IconKind>(i);
                 out.push_back(UiArt::IconButton(icon, 150, UiArt::Orange()));
                 out.push_back(UiArt::Badge(icon, 60, Color(0.9f, 0.3f, 0.3f, 1)));
                 out.push_back(Icons::Glyph(icon, 90, Color(1, 1, 1, 1)));
             }
             return out;
         }},
        {"backgrounds",
         [] {
             std::vector<PixelImage> out;
             for (int i = 0; i < Backgrounds::Count(); ++i) out.push_back(Backgrounds::Make(i).image);
             return out;
         }},
        {"tube styles",
         [] {
             std::vector<PixelImage> out;
             for (int i = 0; i < TubeArt::StyleCount(); ++i) {
                 // The style is a local copy, so its pictures can be moved out instead of copied.
                 TubeStyleArt art = TubeArt::MakeStyle(i);
                 out.push_back(std::move(art.back));
                 out.push_back(std::move(art.shine));
             }
             return out;
         }},
    };
    return all;
}
}  // namespace

TEST(Painter, TileSkippingDrawsEveryPictureExactlyAsEveryPixelWould) {
    for (const Maker& m : EveryPicture()) {
        // The flag is static and so shared by every painter. It must be set before make runs,
        // since the painting happens inside that call.
        Painter::tileSkipping = false;
        const std::vector<PixelImage> reference = m.make();
        // Turned back on before any assertion can leave the test early, so a failure doesn't leave
        // skipping off for the tests that follow.
        Painter::tileSkipping = true;
        const std::vector<PixelImage> skipped = m.make();
        // The sizes must match before the loop indexes both lists, and a mismatch has to stop the
        // test; the width and height checks do the same for the bytes.
        ASSERT_EQ(reference.size(), skipped.size()) << m.name;
        for (size_t i = 0; i < reference.size(); ++i) {
            ASSERT_EQ(reference[i].width, skipped[i].width) << m.name << " #" << i;
            ASSERT_EQ(reference[i].height, skipped[i].height) << m.name << " #" << i;
            // Counts unequal bytes with no tolerance and reports once per picture, so a broken one
            // gives a single message instead of thousands.
            size_t differing = 0;
            for (size_t k = 0; k < reference[i].rgba.size(); ++k)
                differing += reference[i].rgba[k] != skipped[i].rgba[k];
            EXPECT_EQ(differing, 0u) << m.name << " #" << i << " (" << reference[i].width << "x"
                                     << reference[i].height << ")";
        }
    }
}

// Measures work by counting calls to the shape function, which gives the same result on any
// machine, unlike timing. It depends on tile skipping being on.
TEST(Painter, AShapeIsAskedOnlyNearItself) {
    struct Case {
        const char* what;
        std::function<void(Painter&, int&)> paint;
        int most;  // evaluations allowed on a 512 x 512 picture (262,144 pixels)
    };
    const std::vector<Case> cases = {
        {"a small disc far from the middle",
         [](Painter& p, int& n) {
             // The comma operator counts the call and then returns the distance. The disc's radius
             // is 0.3 * 64 = 19.2 pixels, an area of about 1,160 pixels, so the limit of 6,000
             // leaves room for the tiles around its rim.
             p.Fill([&n](Vec2 q) { return ++n, Sdf::Circle(q, {-3, 3}, 0.3f); }, Color(1, 0, 0, 1));
         },
         6000},
        {"a big box: its inside is filled without asking",
         [](Painter& p, int& n) {
             // The limit is below a quarter of the picture's pixels, so it fails if the painter
             // goes back to asking about every pixel.
             p.Fill(
                 [&n](Vec2 q) {
                     return ++n, Sdf::RoundedBox(q, {0, 0}, {3, 3}, 0.5f);
                 },
                 Color(0, 1, 0, 1));
         },
         60000},
        {"a soft shadow reaches only its blur",
         [](Painter& p, int& n) {
             // Radius and blur together are 0.8 units, or about 51 pixels. That disc covers
             // roughly 8,200 pixels, well under the limit.
             p.Shadow(
                 [&n](Vec2 q) {
                     return ++n, Sdf::Circle(q, {2, -2}, 0.5f);
                 },
                 Color(0, 0, 0, 0.5f), 0.3f);
         },
         20000},
    };
    for (const Case& c : cases) {
        PixelImage img(512, 512);
        // Maps 8 units onto 512 pixels, so one unit is 64 pixels in each case.
        Painter painter(img, {-4, -4}, {4, 4});
        int evaluations = 0;
        c.paint(painter, evaluations);
        EXPECT_LT(evaluations, c.most) << c.what;
        // Without this, a painter that skipped everything would pass with zero evaluations.
        EXPECT_GT(img.MaxAlpha(), 0.1f) << c.what << ": still drawn";
    }
}
