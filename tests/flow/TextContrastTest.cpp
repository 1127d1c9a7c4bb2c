// Every text of the game's scenes and of the level editor reads at a contrast ratio of at least 4.5:1
// (WCAG AA) over whatever can lie behind it: each background theme or the editor's page, the pills,
// badges, buttons, fields, chips and cards it sits on, in each colour it can take. The colours behind
// are worked out from the built scene itself (pictures sampled under the text's rectangle), so a text
// that moves, a new text or a new theme is checked without touching this file.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "art/Backgrounds.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "scenes/GameScene.h"
#include "scenes/Scenes.h"
#include "tools/ColorSelection.h"
#include "tools/EditorVerdict.h"
#include "tools/LevelEditor.h"
#include "tools/SelectColorBtn.h"
#include "ui/FinishPanel.h"
#include "ui/LevelsCompletePanel.h"

namespace {

// ---- WCAG 2 relative luminance and contrast ratio -------------------------------------------------

float Linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float Luminance(Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

float ContrastRatio(Color a, Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Over(Color top, Color under) {
    const float a = top.a;
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

TEST(ContrastRatio, MatchesTheKnownPairs) {
    struct Case {
        Color a, b;
        float ratio;
    } cases[] = {
        {Color::RGB8(255, 255, 255), Color::RGB8(0, 0, 0), 21.0f},
        {Color::RGB8(255, 255, 255), Color::RGB8(255, 255, 255), 1.0f},
        {Color::RGB8(255, 255, 255), Color::RGB8(118, 118, 118), 4.54f},  // the lightest AA grey on white
        {Color::RGB8(0, 0, 255), Color::RGB8(255, 255, 255), 8.59f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01f);
        EXPECT_NEAR(ContrastRatio(c.b, c.a), c.ratio, 0.01f);
    }
}

// ---- what lies behind a point of the screen -------------------------------------------------------

Color Texel(const Texture& tex, float u, float v) {
    const int x = std::clamp(static_cast<int>(u * tex.width()), 0, tex.width() - 1);
    const int y = std::clamp(static_cast<int>(v * tex.height()), 0, tex.height() - 1);
    const uint8_t* p = &tex.pixels()[(static_cast<size_t>(y) * tex.width() + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

// One axis of a nine-slice: the texture coordinate (0..1) at distance d along a drawn length.
float SliceCoord(float d, float drawn, float texSize, float lowBorder, float highBorder) {
    if (d <= lowBorder) return d / texSize;
    if (d >= drawn - highBorder) return (texSize - (drawn - d)) / texSize;
    const float middle = std::max(1.0f, drawn - lowBorder - highBorder);
    return (lowBorder + (d - lowBorder) * (texSize - lowBorder - highBorder) / middle) / texSize;
}

struct ScreenRect {
    float x0, y0, x1, y1;
    bool Contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

ScreenRect RectOf(const GameObject* obj) {
    Vec2 c[4];
    obj->GetComponent<RectTransform>()->GetScreenCorners(c);
    ScreenRect r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vec2& p : c) {
        r.x0 = std::min(r.x0, p.x), r.x1 = std::max(r.x1, p.x);
        r.y0 = std::min(r.y0, p.y), r.y1 = std::max(r.y1, p.y);
    }
    return r;
}

// The colour an image paints at screen point p (transparent outside it). Only used for a text's own
// ancestors, which draw whenever the text does: a picture hidden now (the hint's price pill on the
// tutorial) still counts, only a disabled one is left out.
Color ImageColorAt(const Image* image, Vec2 p) {
    const ScreenRect r = RectOf(image->gameObject());
    if (!r.Contains(p) || !image->enabled()) return Color(0, 0, 0, 0);
    const Texture* tex = image->sprite.texture.get();
    if (!tex || tex->width() == 0) return image->color;
    const float w = r.x1 - r.x0, h = r.y1 - r.y0, scale = image->borderScale;
    float u = (p.x - r.x0) / w, v = (p.y - r.y0) / h;
    if (image->type == Image::Type::Sliced) {
        const Image::Border& b = image->border;
        u = SliceCoord(p.x - r.x0, w, tex->width(), b.left * scale, b.right * scale);
        v = SliceCoord(p.y - r.y0, h, tex->height(), b.top * scale, b.bottom * scale);
    }
    const Color t = Texel(*tex, u, v);
    return Color(t.r * image->color.r, t.g * image->color.g, t.b * image->color.b, t.a * image->color.a);
}

// What fills the screen behind every picture: a background theme, or a plain page.
struct Backdrop {
    std::string name;
    std::function<Color(Vec2)> at;  // the colour at a screen point
};

// Each background theme, stretched over a screen of `screen` pixels.
std::vector<Backdrop> Themes(Vec2 screen) {
    std::vector<Backdrop> all;
    for (BackgroundArt& theme : Backgrounds::MakeAll())
        all.push_back({theme.name, [bg = std::move(theme.image), screen](Vec2 p) {
                           const int bx =
                               std::clamp(static_cast<int>(p.x / screen.x * bg.width), 0, bg.width - 1);
                           const int by =
                               std::clamp(static_cast<int>(p.y / screen.y * bg.height), 0, bg.height - 1);
                           const uint8_t* px = &bg.rgba[(static_cast<size_t>(by) * bg.width + bx) * 4];
                           return Color::RGB8(px[0], px[1], px[2]);
                       }});
    return all;
}

// The colour the camera clears to, where a scene draws no background picture.
std::vector<Backdrop> CameraColour() {
    const Camera* camera = Camera::main();
    const Color c = camera ? camera->backgroundColor : Color(0, 0, 0, 1);
    return {{"the camera's colour", [c](Vec2) { return c; }}};
}

// Behind a text at p: the backdrop, then every picture of the text's own ancestors (its pill, badge,
// button, field or card).
Color BehindAt(const Text* text, const Backdrop& backdrop, Vec2 p) {
    Color c = backdrop.at(p);
    std::vector<const Image*> chain;
    for (const GameObject* o = text->gameObject()->parent(); o; o = o->parent())
        if (const Image* image = o->GetComponent<Image>()) chain.push_back(image);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) c = Over(ImageColorAt(*it, p), c);
    return c;
}

// An outline at least this wide (reference pixels) surrounds every glyph: it is what the text is read
// against. A drop shadow covers only one side and does not count.
constexpr float kRimThatCounts = 2.0f;

struct Finding {
    float ratio = 99;
    std::string theme;
    Vec2 at{};
    Color behind{};
};

// Where the glyphs of a text lie: its natural size, shrunk to fit when it wraps or fits itself, placed
// in its rectangle by its alignment (the whole rectangle while it is empty: anything may come), less
// the empty margins of the line box.
ScreenRect GlyphBox(Text* text) {
    const ScreenRect r = RectOf(text->gameObject());
    if (text->text.empty()) return r;
    const float scale = Canvas::scaleFactor(), rw = r.x1 - r.x0, rh = r.y1 - r.y0;
    Vec2 size = text->preferredSize() * scale;
    if (text->wrap && size.x > rw) {
        size.y *= std::ceil(size.x / rw);
        size.x = rw;
    }
    if (text->bestFit) size = size * std::min({1.0f, rw / size.x, rh / size.y});
    size = {std::min(size.x, rw), std::min(size.y, rh)};
    const int a = static_cast<int>(text->alignment);
    const float fx = (a % 3) * 0.5f, fy = (a / 3) * 0.5f;  // 0 left/upper, 0.5 centre, 1 right/lower
    const float x0 = r.x0 + (rw - size.x) * fx, y0 = r.y0 + (rh - size.y) * fy;
    // A line box is taller than its letters: the font's ascent over capitals and room for descenders
    // hold no ink along their outer edges.
    const float inset = size.y * 0.12f;
    return {x0, y0 + inset, x0 + size.x, y0 + size.y - inset};
}

Finding WorstContrast(Text* text, const std::vector<Backdrop>& backdrops) {
    Finding worst;
    const ScreenRect r = GlyphBox(text);
    const bool rim = text->outline && text->outlineWidth >= kRimThatCounts;
    for (const Backdrop& backdrop : backdrops) {
        for (float y = r.y0 + 2; y < r.y1 - 1; y += 6)
            for (float x = r.x0 + 2; x < r.x1 - 1; x += 6) {
                const Color behind = BehindAt(text, backdrop, {x, y});
                const Color against = rim ? Over(text->outlineColor, behind) : behind;
                const float ratio = ContrastRatio(Over(text->color, against), against);
                if (ratio < worst.ratio) worst = {ratio, backdrop.name, {x, y}, against};
            }
    }
    return worst;
}

class TextContrastTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        RegisterGameScenes();
    }
    std::vector<Text*> AllTexts() const {
        std::vector<Text*> all;
        for (GameObject* root : World::Get().roots()) root->GetComponentsInChildren<Text>(all, true);
        return all;
    }
    void ExpectReadable(const std::string& scene, Text* t, const std::vector<Backdrop>& backdrops) {
        const Finding f = WorstContrast(t, backdrops);
        EXPECT_GE(f.ratio, 4.5f) << scene << ": \"" << t->gameObject()->name << "\" in " << t->color.r * 255
                                 << " " << t->color.g * 255 << " " << t->color.b * 255 << " over " << f.theme
                                 << " at (" << f.at.x << ", " << f.at.y << "), against " << f.behind.r * 255
                                 << " " << f.behind.g * 255 << " " << f.behind.b * 255;
    }
    // Checks every text now in the world over each backdrop; returns how many were checked.
    int ExpectReadable(const std::string& scene, const std::vector<Backdrop>& backdrops) {
        int checked = 0;
        for (Text* t : AllTexts()) {
            ExpectReadable(scene, t, backdrops);
            ++checked;
        }
        return checked;
    }
    int ExpectReadable(const std::string& scene) { return ExpectReadable(scene, Themes({1080, 1920})); }
};

TEST_F(TextContrastTest, EveryTextReadsOverEveryBackgroundItCanAppearOn) {
    harness->LoadScene(0);
    EXPECT_GE(ExpectReadable("start"), 2) << "the title and the tagline";

    ASSERT_TRUE(harness->StepUntil(
        [] {
            GamePlay* play = GamePlay::instance();
            return play && !play->tubes.empty() && DataManager::instance() &&
                   !DataManager::instance()->loading();
        },
        10.0f));
    // The level-complete card as it stands with the bonus offer, its largest form.
    GamePlay* play = GamePlay::instance();
    play->finishPanel->Show(12, true);
    Seconds(3.5f);
    ASSERT_TRUE(play->finishPanel->x4Btn->gameObject()->activeInHierarchy());
    // And the screens few players see (each text is judged against its own card, so they may overlap):
    // every level done, and progress that cannot be saved.
    DataManager::instance()->completePanel->Show(2021);
    GameObject* notice = nullptr;
    for (Text* t : AllTexts())
        if (t->gameObject()->name == "Line") notice = t->gameObject()->parent();
    ASSERT_NE(notice, nullptr);
    notice->SetActive(true);
    // The shop (both tabs' tiles), the settings and the shop's two popups, open together.
    for (const char* panel :
         {"ShopPanel", "BackgroundGrid", "SettingsPanel", "UnlockItemPanel", "ThanksPanel"}) {
        GameObject* found = nullptr;
        std::function<void(GameObject*)> search = [&](GameObject* o) {
            if (o->name == panel) found = o;
            for (GameObject* c : o->children()) search(c);
        };
        for (GameObject* root : World::Get().roots()) search(root);
        ASSERT_NE(found, nullptr) << panel;
        found->SetActive(true);
    }
    Frames(2);
    EXPECT_GE(ExpectReadable("game"), 9 + 6) << "the HUD, the hint line and the cards' texts";
}

// The editor draws on its own plain page. Its texts that change colour with what they say (the
// solver's verdict, the status line, the palette's counts) are checked in every colour they can take,
// and the question before an unsolvable save on its card.
TEST_F(TextContrastTest, EveryEditorTextReadsOnThePageAndWhatItSitsOn) {
    Scenes::RegisterAll(false);
    harness->LoadScene(Scenes::kEditorScene);
    Frames(2);
    LevelEditor* editor = LevelEditor::instance();
    ColorSelection* palette = ColorSelection::instance();
    ASSERT_TRUE(editor && palette && editor->verdict && editor->confirmPanel);
    // Every swatch of the palette in its place (a level of many tubes shows them all), and the card.
    palette->SetData(static_cast<int>(palette->selectColorBtns.size()));
    editor->confirmPanel->SetActive(true);
    Frames(1);
    const std::vector<Backdrop> page = CameraColour();
    EXPECT_GE(ExpectReadable("editor", page), 20) << "title, help, fields, palette, board, bar and question";

    struct Changing {
        std::string what;
        Text* text;
        std::vector<Color> colours;
    };
    std::vector<Changing> changing = {
        {"verdict",
         editor->verdict->text,
         {editor->verdict->plainColor, editor->verdict->solvableColor, editor->verdict->unsolvableColor}},
        {"status", editor->statusText, {editor->statusColor, editor->problemColor}},
    };
    ASSERT_FALSE(palette->selectColorBtns.empty());
    for (SelectColorBtn* btn : palette->selectColorBtns)
        changing.push_back({"count", btn->text, {btn->countColor, btn->spentColor}});
    for (const Changing& c : changing) {
        ASSERT_NE(c.text, nullptr) << c.what;
        for (const Color colour : c.colours) {
            c.text->color = colour;
            ExpectReadable("editor " + c.what, c.text, page);
        }
    }
}

}  // namespace
