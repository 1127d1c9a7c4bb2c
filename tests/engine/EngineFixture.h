// Shared fixture for engine tests: a clean World on the fixed clock.
#pragma once
#include <gtest/gtest.h>

#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Reset();
        SceneManager::ClearRegistry();
        Time::Reset();
        Time::fixedClock = true;
    }
    void TearDown() override {
        World::Get().Reset();
        SceneManager::ClearRegistry();
        Time::Reset();
    }
    static void Frames(int n) { World::Get().StepFrames(n); }
};
