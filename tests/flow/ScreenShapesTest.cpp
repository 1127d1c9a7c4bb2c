// Every screen shape from 3:4 to 9:21, portrait or landscape (squarer than 10:16 shows the portrait
// game pillarboxed): the whole board on screen, the heads-up buttons and the advert banner's strip clear
// of every tube, panels whole and the background undistorted. Pictures of the same runs: `decant --size WxH`.
#include "FlowFixture.h"
#include "engine/Canvas.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "scenes/GameScene.h"
#include "tubes/Tube.h"

namespace {

// Starts the game at eight screen sizes, on the first level and on level 2021, and measures in
// screen pixels what the player would see. Interface objects and tubes are both reduced to a Box,
// the former from their RectTransform corners, the latter from their collider, and the boxes are
// compared with the screen and with one another. The screen's size is read after the start,
// because a squarish or landscape window gives a picture narrower than itself. World and stored
// values are cleared after a level, so the next one starts from nothing.
struct Box {
    float x0, y0, x1, y1;
    // The half pixel of slack absorbs rounding: on a screen 1080 wide a right edge at 1080.4 still
    // counts as inside, one at 1080.6 does not.
    bool Inside(float w, float h, float slack = 0.5f) const {
        return x0 >= -slack && y0 >= -slack && x1 <= w + slack && y1 <= h + slack;
    }
    // The comparisons are strict, so boxes that merely share an edge do not overlap.
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box ScreenBox(GameObject* obj) {
    Vec2 c[4];
    RectTransform::Of(obj)->GetScreenCorners(c);
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    // Takes the extremes of the four corners, so the result does not depend on which corner
    // GetScreenCorners lists first.
    for (const Vec2 p : c) {
        b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
        b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// The glass of a tube at rest, in screen pixels.
Box TubeBox(Tube* t) {
    const Vec2 centre = t->transform().position().xy() + t->coll->offset;
    // World y grows upward and screen y downward, so the two projected corners swap vertically;
    // the min and max below put them back in order.
    const Vec2 a = SceneHarness::WorldToScreen(centre - t->coll->size * 0.5f);
    const Vec2 b = SceneHarness::WorldToScreen(centre + t->coll->size * 0.5f);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

struct Shape {
    int w, h;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing shape as 1080x1440
// instead of raw bytes.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.w << "x" << s.h;
}

class ScreenShapesTest : public FlowTest, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        SceneHarness::Options o;
        o.screenWidth = GetParam().w;
        o.screenHeight = GetParam().h;
        // The size goes in through the options, so the harness is made anew here for the shape
        // under test.
        harness = std::make_unique<SceneHarness>(o);
        RegisterGameScenes();
    }
    void Start(int level) {
        // The level is stored before the start, which reads it; the number counts from zero, so
        // 2020 is the level shown as 2021.
        Prefs::SetInt("currentLevel", level);
        ASSERT_TRUE(harness->StartGame());
        // What the renderer would report after drawing at the (possibly pillarboxed) size.
        Canvas::SetScreenSize(Screen::width(), Screen::height());
        Frames(1);
    }
};

TEST_P(ScreenShapesTest, BoardWholeHeadsUpClearPanelsWholeBackgroundUndistorted) {
    const float aspect = static_cast<float>(GetParam().h) / static_cast<float>(GetParam().w);
    for (int level : {0, 2020}) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        Start(level);
        const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
        // Squarer than 10:16: the portrait design, pillarboxed.
        if (aspect < 1.6f) {
            EXPECT_EQ(W * 16, H * 9);
        }
        GamePlay* play = GamePlay::instance();
        std::vector<Box> hud;
        GameObject* top = GameObject::Find("Top");
        for (const char* name : {"Settings", "Balance", "LevelText", "Levels", "Shop", "Replay"})
            hud.push_back(ScreenBox(top->FindChild(name)));
        GameObject* help = GameObject::Find("HelpRow");
        for (const char* name : {"Rewind", "Hint", "Daily", "MoreTube"})
            hud.push_back(ScreenBox(help->FindChild(name)));
        // No two pieces of the heads-up rows cover each other.
        for (size_t i = 0; i < hud.size(); ++i)
            for (size_t j = i + 1; j < hud.size(); ++j)
                EXPECT_FALSE(hud[i].Overlaps(hud[j])) << i << ", " << j;
        // The advert banner's strip along the bottom edge.
        const float banner = 150 * Canvas::scaleFactor();
        hud.push_back({0, H - banner, W, H});
        for (const Box& b : hud) EXPECT_TRUE(b.Inside(W, H));
        for (Tube* t : play->tubes) {
            const Box tb = TubeBox(t);
            EXPECT_TRUE(tb.Inside(W, H)) << "tube " << t->id << " leaves the screen";
            for (size_t i = 0; i < hud.size(); ++i)
                EXPECT_FALSE(tb.Overlaps(hud[i])) << "tube " << t->id << ", hud " << i;
        }
        // The line that says progress cannot be saved is not covered by the banner.
        GameObject* saveNotice = GameObject::Find("SaveNotice")->FindChild("Box");
        saveNotice->SetActive(true);
        EXPECT_LE(ScreenBox(saveNotice).y1, H - banner + 0.5f) << "the save notice reaches under the banner";
        saveNotice->SetActive(false);
        // The background keeps its 9:16 shape and covers the view.
        auto* bg = GameObject::Find("ThemeManager")->FindChild("Background")->GetComponent<SpriteRenderer>();
        EXPECT_NEAR(bg->size.x * 16, bg->size.y * 9, 1e-3f);
        const Vec2 corner = SceneHarness::WorldToScreen({bg->size.x * 0.5f, bg->size.y * 0.5f});
        EXPECT_GE(corner.x, W - 0.5f);
        EXPECT_LE(corner.y, 0.5f);
        // The shop, the settings, the level list and the daily puzzle open whole.
        for (const char* panel : {"ShopPanel", "SettingsPanel", "LevelListPanel", "DailyPanel"}) {
            GameObject* root = nullptr;
            for (GameObject* r : World::Get().roots())
                if (GameObject* c = r->FindChild(panel)) root = c;
            ASSERT_NE(root, nullptr) << panel;
            root->SetActive(true);
            Seconds(0.4f);
            const Box card = ScreenBox(root->FindChild("Card"));
            EXPECT_TRUE(card.Inside(W, H)) << panel;
            EXPECT_LE(card.y1, H - banner + 0.5f) << panel << " reaches under the banner";
            root->SetActive(false);
        }
        World::Get().Reset();
        Prefs::DeleteAll();
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapesTest,
                         ::testing::Values(Shape{1080, 1440}, Shape{1080, 1920}, Shape{1080, 2340},
                                           Shape{1080, 2520}, Shape{1440, 1080}, Shape{2048, 1536},
                                           Shape{1920, 1080}, Shape{2520, 1080}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants them unique, hence the plain x between the numbers.
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
