// Tubes on their own: a fresh world on the fixed clock with style templates built as the game builds
// them, placed by hand, filled from slot tables (top first, -1 for no water).
#pragma once
#include <gtest/gtest.h>

#include <array>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "harness/SceneHarness.h"
#include "scenes/TubeStyles.h"
#include "tubes/Tube.h"

using Slots = std::array<int, 4>;
constexpr int _ = -1;  // no water in a slot table

class TubeTest : public ::testing::Test {
protected:
    SceneHarness h;
    GameObject* board = nullptr;

    void SetUp() override {
        h.Build([&] { board = GameObject::Create("Board"); });
    }

    Tube* MakeTube(Slots slots, Vec2 at = {0, 0}, int style = 0) {
        Tube* t = nullptr;
        h.Build([&] { t = TubeStyles::BuildTube(style, board); });
        t->transform().SetLocalPosition(Vec3(at));
        t->AnchorThePosition();
        t->gameObject()->SetActive(true);
        for (int i = 0; i < 4; ++i)
            if (slots[i] >= 0) t->AddWater(slots[i], i);
        t->GetCurrentStatus();
        return t;
    }

    static Slots SlotsOf(const Tube* t) { return t->Slots(); }
};
