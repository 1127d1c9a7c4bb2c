// The plain scene switch helper.
#include <gtest/gtest.h>

#include "core/Extension.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/World.h"

// Loads two registered scenes in turn and looks for the object each one creates, to show that a
// load replaces the previous scene at once. World and registry are global, hence the clearing at
// both ends.
TEST(Extension, LoadSceneSwitchesToTheNumberedScene) {
    World::Get().Reset();
    SceneManager::ClearRegistry();
    SceneManager::Register(0, "first", [] { GameObject::Create("first"); });
    SceneManager::Register(3, "third", [] { GameObject::Create("third"); });
    Extension::LoadScene(0);
    Extension::LoadScene(3);
    EXPECT_EQ(SceneManager::activeScene(), 3);
    EXPECT_EQ(GameObject::Find("first"), nullptr);
    EXPECT_NE(GameObject::Find("third"), nullptr);
    World::Get().Reset();
    SceneManager::ClearRegistry();
}
