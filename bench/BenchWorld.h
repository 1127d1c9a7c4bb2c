// The game's frame set-up as a headless run has it (fixed seed, 1080x1920, silent mixer, input and the
// main-thread queue each frame, the game's scenes registered), shared by the benchmarks that load scenes.
#pragma once
#include "engine/AudioMixer.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/MainThread.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "scenes/GameScene.h"

inline void StartHeadlessGameWorld(World& world) {
    Random::Seed(7);
    Screen::SetResolution(1080, 1920, false);
    AudioMixer::Init(false);
    world.frameStartHooks.push_back([] { MainThread::Drain(); });
    world.inputPhase = [] {
        Input::BeginFrame();
        EventSystem::ProcessInput();
    };
    world.frameEndHooks.push_back(&AudioMixer::Step);
    RegisterGameScenes();
}
