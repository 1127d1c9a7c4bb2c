// Writes every picture and clip of the art layer into $DECANT_ART_DIR (PNG and WAV) for looking at,
// plus contact sheets of tubes filled with the palette. Skipped unless the variable is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "art/Backgrounds.h"
#include "art/Icons.h"
#include "art/Palette.h"
#include "art/Pictures.h"
#include "art/PixelImage.h"
#include "art/Sdf.h"
#include "art/Sounds.h"
#include "art/Symbols.h"
#include "art/TubeArt.h"
#include "art/UiArt.h"

namespace {
// An unset variable and one set to an empty string both come back as "", and the test at the end
// skips on either. The null check is needed because a std::string must not be built from a null
// pointer.
std::string OutDir() {
    const char* d = std::getenv("DECANT_ART_DIR");
    return d ? d : "";
}

// Takes the cross product of each edge with the vector from the edge's start to the point, and
// rejects the point as soon as one is negative. The vertices must therefore run counter-clockwise
// with y up. A point exactly on an edge gives 0 and counts as inside.
bool InsideConvex(const std::vector<Vec2>& poly, Vec2 p) {
    // j trails i by one vertex and starts at the last, so the first edge tested is the one that
    // closes the polygon.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 e = poly[i] - poly[j], w = p - poly[j];
        if (e.x * w.y - e.y * w.x < 0) return false;
    }
    return true;
}

// Draws a tube the way the play scene does: back, water bands (the band picture tinted, stretched over
// each unit and clipped to the inner polygon), optionally a wave on the surface, then the shine.
void DrawTube(PixelImage& sheet, const TubeStyleArt& art, int left, int top, const std::vector<int>& bands,
              float waveOffset = -1.0f) {
    // Built on the first call and shared by every later tube, since the pictures don't depend on
    // the style or the colours.
    static const PixelImage band = Pictures::WaterBand(false), surface = Pictures::WaterBand(true);
    static const PixelImage wave = Pictures::Wave();
    sheet.Draw(art.back, left, top);
    const float ppu = art.pixelsPerUnit;
    // Bottom left corner of the glass frame in tube units, where y points up. Pixel rows run down,
    // so the loop below subtracts them from the frame's top edge.
    const Vec2 frameMin = art.glassCenter - art.glassSize * 0.5f;
    const int units = static_cast<int>(bands.size());
    for (int py = 0; py < art.back.height; ++py) {
        for (int px = 0; px < art.back.width; ++px) {
            const Vec2 p{frameMin.x + (px + 0.5f) / ppu, frameMin.y + art.glassSize.y - (py + 0.5f) / ppu};
            if (!InsideConvex(art.innerPolygon, p)) continue;
            // The water's floor is at y = -4 and each unit is 1 high. A point at y = -2.5 gives h
            // = 1.5, halfway up slot 1.
            const float h = p.y + 4.0f;
            // A plain cast would round -0.3 to 0 and paint water below the floor; floor gives -1,
            // which the range check rejects.
            const int slot = static_cast<int>(std::floor(h));  // 0 = bottom unit
            Color c;
            if (slot >= 0 && slot < units) {
                // Only the topmost unit uses the picture with the surface line; the units under it
                // use the plain band.
                const PixelImage& tex = slot == units - 1 ? surface : band;
                // Row 0 of the band is its top, so the fraction within the unit is flipped. At
                // 0.75 of the way up a 64-row band this reads row 16. At the very bottom it would
                // read row 64, which the clamp brings back to 63.
                const int ty =
                    std::clamp(static_cast<int>((1.0f - (h - slot)) * tex.height), 0, tex.height - 1);
                c = tex.Get(tex.width / 2, ty) * Palette::Get(bands[slot]);
            } else if (waveOffset >= 0 && units > 0) {
                // The wave sprite rides on the surface, its bottom `kWaveSurface` below the water line.
                const float wy = h - units + Pictures::kWaveSurface;
                if (wy < 0 || wy >= Pictures::kWaveHeight) continue;
                // fmod keeps the sign of its first argument, so two whole wave widths are added to
                // keep the column from going negative left of the tube's centre. Whole widths
                // don't shift the pattern.
                const float wx =
                    std::fmod(p.x + 2.0f * Pictures::kWaveWidth + waveOffset, Pictures::kWaveWidth);
                const Color t =
                    wave.Get(static_cast<int>(wx * 100), wave.height - 1 - static_cast<int>(wy * 100));
                c = t * Palette::Get(bands[units - 1]);
            } else {
                continue;
            }
            // Water goes between the two Draw calls: over the back, and under the shine that is
            // drawn last.
            sheet.Blend(left + px, top + py, c);
        }
    }
    sheet.Draw(art.shine, left, top);
}

// The pouring stream, 0.08 units wide, from `topY` down to the tube's water (screen pixels).
void DrawStream(PixelImage& screen, int cx, int topY, int bottomY, int colorId) {
    // Kept between calls like the pictures in DrawTube; the tint is applied per pixel, so one copy
    // serves every colour.
    static const PixelImage stream = Pictures::Stream();
    const Color tint = Palette::Get(colorId);
    for (int y = topY; y < bottomY; ++y) {
        for (int x = cx - 4; x < cx + 4; ++x) {
            // Squeezes the picture's full width into 8 screen pixels: at 16 columns it reads 0, 2,
            // 4 and so on up to 14. Vertically the picture repeats from topY, which shows no seam
            // only because its last row matches its first.
            const int tx = (x - (cx - 4)) * stream.width / 8, ty = (y - topY) % stream.height;
            screen.Blend(x, y, stream.Get(tx, ty) * tint);
        }
    }
}

// Dividing by h - 1 makes the last row exactly b, so the picture needs at least two rows.
PixelImage Gradient(int w, int h, Color a, Color b) {
    PixelImage img(w, h);
    for (int y = 0; y < h; ++y) {
        const Color c = Color::Lerp(a, b, y / float(h - 1));
        for (int x = 0; x < w; ++x) img.Set(x, y, c);
    }
    return img;
}
// Bilinear stretch, as the renderer draws backgrounds.
PixelImage Stretch(const PixelImage& src, int w, int h) {
    PixelImage out(w, h);
    for (int y = 0; y < h; ++y) {
        // Maps pixel centres to pixel centres. Stretching 2 rows to 4 gives -0.25, 0.25, 0.75 and
        // 1.25; the clamp turns the outer two into 0 and 1, so the border rows repeat instead of
        // reading outside the source.
        const float sy = std::clamp((y + 0.5f) * src.height / h - 0.5f, 0.0f, src.height - 1.0f);
        const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, src.height - 1);
        const float fy = sy - y0;
        for (int x = 0; x < w; ++x) {
            const float sx = std::clamp((x + 0.5f) * src.width / w - 0.5f, 0.0f, src.width - 1.0f);
            const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, src.width - 1);
            const float fx = sx - x0;
            const Color a = Color::Lerp(src.Get(x0, y0), src.Get(x1, y0), fx);
            const Color b = Color::Lerp(src.Get(x0, y1), src.Get(x1, y1), fx);
            out.Set(x, y, Color::Lerp(a, b, fy));
        }
    }
    return out;
}

// A mock of the play screen at the reference 1080 x 1920 (100 px per world unit).
PixelImage MockScreen(const BackgroundArt& bg, const TubeStyleArt& tube, int seed) {
    PixelImage screen = Stretch(bg.image, 1080, 1920);
    const int n = Palette::Count();
    // Runs on across all tubes of both rows, so the seed alone decides which colours the board
    // shows.
    int k = seed;
    for (int row = 0; row < 2; ++row) {
        for (int t = 0; t < 6; ++t) {
            // The six columns are 1.6 units apart and centred, with cx from -4 to 4.
            const float cx = (t - 2.5f) * 1.6f, baseY = row == 0 ? 2.2f : -3.2f;  // world, y up, 0 mid-screen
            std::vector<int> bands;
            // The lower row ends with a half-full tube, which receives the pour, and an empty one;
            // the others are full.
            const int units = (t == 5 && row == 1) ? 0 : (t == 4 && row == 1) ? 2 : 4;
            // Steps of 5 share no factor with 12, so twelve bands in a row take twelve different
            // colours: 0, 5, 10, 3, 8, 1 and so on.
            for (int j = 0; j < units; ++j) bands.push_back((k++ * 5) % std::min(n, 12));
            const Vec2 topLeft =
                Vec2(cx, baseY) + tube.glassCenter + Vec2(-tube.glassSize.x / 2, tube.glassSize.y / 2);
            // The world origin sits at pixel (540, 960), and y is negated because rows run down.
            const int px = static_cast<int>(std::lround(540 + topLeft.x * 100));
            const int py = static_cast<int>(std::lround(960 - topLeft.y * 100));
            const bool receiving = row == 1 && t == 4;
            DrawTube(screen, tube, px, py, bands, receiving ? 0.3f : -1.0f);
            if (receiving) {
                const int sx = static_cast<int>(std::lround(540 + (cx - 0.25f) * 100));
                // For the receiving tube this is 960 - (-3.2 - 4 + 2) * 100 = 1480. The stream
                // ends 6 pixels lower, so it overlaps the water and leaves no gap.
                const int surfaceY = static_cast<int>(std::lround(960 - (baseY - 4.0f + units) * 100));
                DrawStream(screen, sx, surfaceY - 420, surfaceY + 6, bands.back());
            }
        }
    }
    // Top bar buttons.
    const auto rewind = UiArt::IconButton(IconKind::Rewind, 150, UiArt::Orange());
    const auto add = UiArt::IconButton(IconKind::AddTube, 150, UiArt::Blue());
    const auto replay = UiArt::IconButton(IconKind::Replay, 150, UiArt::Green());
    const auto settings = UiArt::IconButton(IconKind::Settings, 130, UiArt::Purple());
    screen.Draw(settings, 40, 70);
    screen.Draw(replay, 1080 - 190, 60);
    screen.Draw(rewind, 330, 1920 - 260);
    screen.Draw(add, 600, 1920 - 260);
    // Drawn after the add button because it overlaps that button's top right corner.
    screen.Draw(UiArt::Badge(IconKind::Video, 60, Color::RGB8(240, 80, 90)), 600 + 105, 1920 - 270);
    screen.Draw(Pictures::WaterDrop(80), 420, 75);
    return screen;
}
}  // namespace

// Asserts nothing about the pictures; it only produces files to be judged by eye.
TEST(ArtExport, WritesPicturesAndClips) {
    const std::string dir = OutDir();
    if (dir.empty()) GTEST_SKIP() << "set DECANT_ART_DIR to write the art files";

    const auto styles = TubeArt::MakeAll();
    for (const auto& s : styles) {
        s.glass.WritePng(dir + "/tube_" + s.name + ".png");
        s.back.WritePng(dir + "/tube_" + s.name + "_back.png");
        s.shine.WritePng(dir + "/tube_" + s.name + "_shine.png");
    }

    // Contact sheets: each style on a light and a dark background, tubes filled with every colour.
    const int n = Palette::Count();
    const Color bgs[2][2] = {{Color::RGB8(236, 244, 252), Color::RGB8(196, 218, 240)},
                             {Color::RGB8(40, 52, 84), Color::RGB8(22, 28, 50)}};
    for (int b = 0; b < 2; ++b) {
        // One tube per four colours, rounded up, plus an empty one: 12 colours give 4 columns.
        const int cols = (n + 3) / 4 + 1;
        PixelImage sheet = Gradient(cols * 150 * static_cast<int>(styles.size()) / 2 + 20, 2 * 500 + 20,
                                    bgs[b][0], bgs[b][1]);
        int k = 0;
        for (size_t si = 0; si < styles.size(); ++si) {
            // Styles are laid out two to a row, left to right and then down.
            const int ox = static_cast<int>(si % 2) * cols * 150, oy = static_cast<int>(si / 2) * 500;
            for (int t = 0; t < cols; ++t) {
                std::vector<int> bands;
                if (t > 0) {
                    // k is not reset between styles, and the modulo starts the palette again when
                    // it runs out.
                    for (int j = 0; j < 4; ++j) bands.push_back((k++) % n);
                }
                DrawTube(sheet, styles[si], 10 + ox + t * 150, 10 + oy, bands);
            }
        }
        sheet.WritePng(dir + (b == 0 ? "/sheet_tubes_light.png" : "/sheet_tubes_dark.png"));
    }

    Pictures::WaterBand(true).WritePng(dir + "/band_surface.png");
    Pictures::WaterBand(false).WritePng(dir + "/band.png");
    Pictures::Stream().WritePng(dir + "/stream.png");
    Pictures::Wave().WritePng(dir + "/wave.png");
    Pictures::WaterDrop(128).WritePng(dir + "/drop.png");
    Pictures::Hand(256).WritePng(dir + "/hand.png");
    Pictures::Sparkle(96).WritePng(dir + "/sparkle.png");
    Pictures::Glow(64).WritePng(dir + "/glow.png");
    Pictures::Confetti(32, 18).WritePng(dir + "/confetti.png");
    Pictures::Logo(900, 640).WritePng(dir + "/logo.png");
    UiArt::Panel(800, 900, 60, Color::RGB8(255, 255, 255), Color::RGB8(150, 196, 240))
        .WritePng(dir + "/panel.png");
    UiArt::ProgressTrack(700, 48).WritePng(dir + "/progress_track.png");
    UiArt::ProgressFill(700, 48, Color::RGB8(92, 200, 108)).WritePng(dir + "/progress_fill.png");
    UiArt::Switch(160, 84, true).WritePng(dir + "/switch_on.png");
    UiArt::Switch(160, 84, false).WritePng(dir + "/switch_off.png");
    UiArt::Button(420, 150, 60, UiArt::Green()).WritePng(dir + "/button_green.png");

    // Icon sheet: every icon on a round button, a badge and as a bare glyph.
    const ButtonColors sets[] = {UiArt::Green(), UiArt::Orange(), UiArt::Blue(), UiArt::Purple(),
                                 UiArt::Grey()};
    PixelImage icons = Gradient(Icons::kCount * 150 + 20, 3 * 150 + 20, Color::RGB8(225, 238, 252),
                                Color::RGB8(180, 205, 240));
    // The cast relies on the icon kinds being numbered from 0 without gaps. The three x offsets
    // differ so that button, badge and glyph share one centre, 85 pixels into each cell.
    for (int i = 0; i < Icons::kCount; ++i) {
        const auto kind = static_cast<IconKind>(i);
        icons.Draw(UiArt::IconButton(kind, 140, sets[i % 5]), 15 + i * 150, 10);
        icons.Draw(UiArt::Badge(kind, 70, Color::RGB8(240, 80, 90)), 50 + i * 150, 180);
        icons.Draw(Icons::Glyph(kind, 120, Color::RGB8(50, 60, 90)), 25 + i * 150, 320);
    }
    icons.WritePng(dir + "/sheet_icons.png");

    // Symbols on their own colours.
    PixelImage sym(Symbols::Count() * 110 + 10, 120, Color(1, 1, 1, 1));
    // Each symbol is 80 pixels wide on a 100-pixel square, leaving a rim of 10 pixels of its
    // colour.
    for (int i = 0; i < Symbols::Count(); ++i) {
        for (int y = 10; y < 110; ++y)
            for (int x = 10 + i * 110; x < 110 + i * 110; ++x) sym.Set(x, y, Palette::Get(i));
        sym.Draw(Symbols::Make(i, 80), 20 + i * 110, 20);
    }
    sym.WritePng(dir + "/sheet_symbols.png");

    // UI sheet: buttons of every colour set on a panel, a progress bar, switches.
    PixelImage ui = Gradient(1000, 1000, Color::RGB8(196, 228, 255), Color::RGB8(138, 184, 240));
    ui.Draw(UiArt::Panel(960, 960, 64, Color::RGB8(255, 255, 255), Color::RGB8(160, 200, 240)), 20, 20);
    for (int i = 0; i < 5; ++i)
        ui.Draw(UiArt::Button(380, 130, 56, sets[i]), 90 + (i % 2) * 430, 90 + (i / 2) * 170);
    ui.Draw(UiArt::ProgressTrack(780, 50), 110, 640);
    PixelImage fill = UiArt::ProgressFill(780, 50, Color::RGB8(255, 170, 60));
    // Shows the bar at 60 percent by erasing columns 468 to 779. Set overwrites where Blend would
    // leave the pixels as they were, and the cleared part lets the track drawn before it show
    // through.
    for (int y = 0; y < fill.height; ++y)
        for (int x = fill.width * 6 / 10; x < fill.width; ++x) fill.Set(x, y, Color::Clear());
    ui.Draw(fill, 110, 640);
    ui.Draw(UiArt::Switch(160, 84, true), 200, 760);
    ui.Draw(UiArt::Switch(160, 84, false), 420, 760);
    ui.Draw(Pictures::Hand(200), 700, 700);
    ui.WritePng(dir + "/sheet_ui.png");

    for (const auto& c : Sounds::MakeEffects()) Sounds::WriteWav(c, dir + "/" + c.name + ".wav");
    // The prefix keeps a track from overwriting an effect of the same name.
    for (const auto& c : Sounds::MakeMusicTracks()) Sounds::WriteWav(c, dir + "/music_" + c.name + ".wav");

    // Backgrounds, stretched like the game draws them, each with a board of tubes.
    const auto bgs2 = Backgrounds::MakeAll();
    for (size_t i = 0; i < bgs2.size(); ++i) {
        bgs2[i].image.WritePng(dir + "/bg_" + std::to_string(i) + ".png");
        // Styles are reused in turn if there are more backgrounds than styles, and the seed moves
        // by 7 so neighbouring screens start on different colours.
        MockScreen(bgs2[i], styles[i % styles.size()], static_cast<int>(i) * 7)
            .WritePng(dir + "/screen_" + std::to_string(i) + ".png");
    }
}
