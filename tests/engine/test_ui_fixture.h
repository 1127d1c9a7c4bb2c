// Shared fixture for the UI tests: a clean World on the fixed clock, a 1080 x 1920 screen, input routed
// through the EventSystem each frame, and small builders for canvases and elements.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::ResetAll();
        EventSystem::Reset();
        Canvas::SetScreenSize(1080, 1920);
        World::Get().inputPhase = [] {
            Input::BeginFrame();
            EventSystem::ProcessInput();
        };
    }
    void TearDown() override {
        EngineTest::TearDown();
        EventSystem::Reset();
        Input::ResetAll();
        Canvas::SetScreenSize(1080, 1920);
    }

    static GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return go;
    }
    // An element with fixed size, centred anchors, placed by its centre in the parent's rectangle.
    static GameObject* MakeBox(GameObject* parent, const std::string& name, Vec2 anchoredPos, Vec2 size) {
        GameObject* go = GameObject::Create(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchoredPosition = anchoredPos;
        rt->sizeDelta = size;
        return go;
    }
    // Canvas point (bottom-left origin, y up) to screen pixels at the fixture's 1080 x 1920 screen.
    static Vec2 Screen(Vec2 canvasPt) { return Canvas::CanvasToScreen(canvasPt); }
    // The centre of the default canvas plus an offset, in screen pixels.
    static Vec2 AtCentre(Vec2 offset = {0, 0}) { return Screen(Vec2{540, 960} + offset); }

    static void Tap(Vec2 screenPx) {
        Input::QueuePointerDown(screenPx);
        Input::QueuePointerUp(screenPx);
        Frames(1);
    }
};
