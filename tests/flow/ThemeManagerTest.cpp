// Backgrounds: the stored choice is shown at start, NextBG wraps, and a stored id the game does not
// have falls back to the first background with one log line.
#include "FlowFixture.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "shop/ThemeManager.h"

namespace {

// Drives a theme manager holding three backgrounds and compares the picture on its mesh with the
// id kept in the "currentBGID" preference. Tests about a stored id write it before Make, then step
// a frame so that start-up has applied it, and Shown turns the mesh's texture back into an index.
class ThemeManagerTest : public FlowTest {
protected:
    ThemeManager* Make() {
        ThemeManager* tm = nullptr;
        harness->Build([&] {
            auto* obj = GameObject::Create("ThemeManager");
            tm = obj->AddComponent<ThemeManager>();
            auto* bg = GameObject::Create("Background", obj)->AddComponent<SpriteRenderer>();
            bg->size = {10.8f, 19.2f};
            tm->bgMesh = bg;
            // The index is recovered by texture identity, so each background needs a texture
            // object of its own.
            for (int i = 0; i < 3; ++i) {
                Sprite s;
                s.texture = Texture::FromPixels(1, 1, {uint8_t(i * 80), 0, 0, 255}, "bg" + std::to_string(i));
                tm->bgMaterials.push_back(s);
            }
        });
        return tm;
    }
    // Gives -1 when the mesh holds none of the backgrounds, so a missing picture cannot pass for
    // index 0.
    static int Shown(const ThemeManager* tm) {
        for (size_t i = 0; i < tm->bgMaterials.size(); ++i)
            if (tm->bgMesh->sprite.texture == tm->bgMaterials[i].texture) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(ThemeManagerTest, FreshInstallShowsTheFirstBackgroundFullScreen) {
    ThemeManager* tm = Make();
    Frames(1);
    EXPECT_EQ(Shown(tm), 0);
    EXPECT_EQ(tm->bgMesh->size, (Vec2{10.8f, 19.2f}));
}

TEST_F(ThemeManagerTest, StoredChoiceIsShownAtStart) {
    Prefs::SetInt("currentBGID", 2);
    ThemeManager* tm = Make();
    Frames(1);
    EXPECT_EQ(Shown(tm), 2);
}

TEST_F(ThemeManagerTest, NextWrapsAfterTheLast) {
    ThemeManager* tm = Make();
    Frames(1);
    // From 0 the steps are 1, 2, then back to 0; the fourth step shows that stepping goes on
    // normally after the wrap.
    const int expected[] = {1, 2, 0, 1};
    for (int e : expected) {
        tm->NextBG();
        EXPECT_EQ(Prefs::GetInt("currentBGID"), e);
        EXPECT_EQ(Shown(tm), e);
    }
    EXPECT_EQ(tm->bgMesh->size, (Vec2{10.8f, 19.2f}));
}

TEST_F(ThemeManagerTest, SetBgStoresAndShowsAtOnce) {
    ThemeManager* tm = Make();
    Frames(1);
    tm->SetBg(1);
    EXPECT_EQ(tm->currentBgID(), 1);
    EXPECT_EQ(Shown(tm), 1);
    tm->SetBg(9);  // no such background: nothing changes
    EXPECT_EQ(tm->currentBgID(), 1);
    EXPECT_EQ(Shown(tm), 1);
}

TEST_F(ThemeManagerTest, StoredIdOutsideTheBackgroundsFallsBackWithOneLine) {
    // With three backgrounds the valid ids are 0 to 2: 3 is the first past the end, and -1 lies
    // below the start.
    for (int bad : {3, 17, -1}) {
        Prefs::SetInt("currentBGID", bad);
        harness->ClearLog();
        ThemeManager* tm = Make();
        // Two frames, so a message repeated every frame would be counted twice.
        Frames(2);
        EXPECT_EQ(Shown(tm), 0) << bad;
        EXPECT_EQ(tm->currentBgID(), 0);
        EXPECT_EQ(CountLogged("currentBGID " + std::to_string(bad)), 1) << bad;
        // The old manager goes before the next round builds its own.
        GameObject::Destroy(tm->gameObject());
        Frames(1);
    }
}

TEST_F(ThemeManagerTest, PaletteLookupNeverFails) {
    ThemeManager* tm = Make();
    tm->colors = {Color(1, 0, 0), Color(0, 1, 0)};
    EXPECT_EQ(tm->ColorOf(1), Color(0, 1, 0));
    EXPECT_EQ(tm->ColorOf(5), Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(tm->ColorOf(-1), Color(0.5f, 0.5f, 0.5f));
}

}  // namespace
