// A whole board as the board scene builds it (camera, theme, sound, play controller, pools), loaded
// from slot tables and played through real taps on the fixed clock.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/SortingGroup.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "harness/SceneHarness.h"
#include "play/GamePlay.h"
#include "puzzle/LevelData.h"
#include "scenes/BoardScene.h"
#include "tubes/Tube.h"
#include "tubes/TubePool.h"

using Slots = std::array<int, 4>;
constexpr int _ = -1;  // no water in a slot table

// A level record whose tubes hold exactly the given slots (top first); every tube counts as a level tube.
inline LevelData LevelOf(const std::vector<Slots>& tubes) {
    LevelData level;
    level.tubeCount = static_cast<int>(tubes.size());
    for (int t = 0; t < level.tubeCount; ++t)
        for (int s = 0; s < 4; ++s)
            if (tubes[t][s] >= 0) level.ballDatas.push_back({tubes[t][s], {t, s}});
    return level;
}

class BoardTest : public ::testing::Test {
protected:
    SceneHarness h;
    GamePlay* play = nullptr;

    // Loading again starts a new board: the previous one goes, as with a scene switch.
    void Load(const LevelData& level, int levelIndex = 2) {
        if (play) {
            World::Get().DestroySceneObjects();
            Time::timeScale = 1;
            Time::fixedDeltaTime = 1.0f / 60.0f;
        }
        h.Build([&] { BuildBoard(level, levelIndex); });
        h.Frames(1);  // the controller wakes and loads the level on the first frame
        play = GamePlay::instance();
        ASSERT_NE(play, nullptr);
    }
    void Load(const std::vector<Slots>& tubes, int levelIndex = 2) { Load(LevelOf(tubes), levelIndex); }

    Tube* tube(int i) const { return play->tubes.at(i); }
    // The middle of the tube's glass, wherever the tube is now.
    static Vec2 TapPoint(const Tube* t) { return t->transform().TransformPoint({0, -2}); }
    void Tap(int i) { h.TapWorld(TapPoint(tube(i))); }
    // Press only: the tap acts in the frame of the press.
    void Press(int i) {
        const Vec2 px = SceneHarness::WorldToScreen(TapPoint(tube(i)));
        h.QuickTapScreen(px);
    }
    // Steps until no tube is busy and every tube is back at rest.
    bool Settle(float maxSeconds = 10) {
        return h.StepUntil(
            [&] {
                for (Tube* t : play->tubes)
                    if (t->busy() || t->filling ||
                        Vec2::Distance(t->transform().position().xy(), t->idlePos) > 1e-4f ||
                        Untilted(t) > 1e-3f)
                        return false;
                return true;
            },
            maxSeconds);
    }
    // How far the tube is turned from upright, either way, in degrees.
    static float Untilted(const Tube* t) {
        const float z = t->transform().rotation();
        return std::min(z, 360.0f - z);
    }
    Slots SlotsOf(int i) const { return tube(i)->Slots(); }
};
