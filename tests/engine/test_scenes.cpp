// Scene switching: synchronous and held-back background loads, persistent objects, singletons.
#include "EngineFixture.h"
#include "core/PersistentSingleton.h"
#include "core/Singleton.h"
#include "engine/GameObject.h"

namespace {
struct Marker : Component {
    int id = 0;
};
struct Manager : Singleton<Manager> {};
struct Keeper : PersistentSingleton<Keeper> {};

using Scenes = EngineTest;

void RegisterTwo() {
    SceneManager::Register(0, "start", [] { GameObject::Create("start")->AddComponent<Marker>()->id = 0; });
    SceneManager::Register(1, "game", [] {
        GameObject::Create("game")->AddComponent<Marker>()->id = 1;
        GameObject::Create("manager")->AddComponent<Manager>();
    });
}
int CurrentMarker() {
    Marker* m = FindObjectOfType<Marker>();
    return m ? m->id : -1;
}
}  // namespace

TEST_F(Scenes, SynchronousLoadReplacesTheSceneAtTheEndOfTheFrame) {
    RegisterTwo();
    SceneManager::LoadScene(0);
    EXPECT_EQ(CurrentMarker(), 0);
    struct Switcher : Component {
        void Update() override { SceneManager::LoadScene(1); }
    };
    GameObject::Create("switcher")->AddComponent<Switcher>();
    Frames(1);
    EXPECT_EQ(CurrentMarker(), 1);
    EXPECT_EQ(SceneManager::activeScene(), 1);
    EXPECT_EQ(GameObject::Find("start"), nullptr);
}

TEST_F(Scenes, BackgroundLoadIsHeldAtNinetyPercentUntilAllowed) {
    RegisterTwo();
    SceneManager::LoadScene(0);
    auto op = SceneManager::LoadSceneAsync(1);
    op->allowSceneActivation = false;
    Frames(3);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(CurrentMarker(), 0);  // the held scene is built but neither active nor found
    EXPECT_EQ(Manager::instance(), nullptr);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(CurrentMarker(), 1);
    EXPECT_NE(Manager::instance(), nullptr);
}

TEST_F(Scenes, PersistentObjectsSurviveAndDuplicatesDestroyThemselves) {
    SceneManager::Register(0, "start", [] { GameObject::Create("keeper")->AddComponent<Keeper>(); });
    SceneManager::Register(1, "game", [] { GameObject::Create("keeper2")->AddComponent<Keeper>(); });
    SceneManager::LoadScene(0);
    Keeper* first = Keeper::instance();
    ASSERT_NE(first, nullptr);
    SceneManager::LoadScene(1);
    Frames(1);
    EXPECT_EQ(Keeper::instance(), first);
    EXPECT_EQ(GameObject::Find("keeper2"), nullptr);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
}

TEST_F(Scenes, SingletonIsSearchedAgainWhenItsObjectWasDestroyed) {
    EXPECT_EQ(Manager::instance(), nullptr);  // may find nothing, never creates
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Manager>();
    Manager* first = Manager::instance();
    ASSERT_NE(first, nullptr);
    GameObject::Destroy(a);
    EXPECT_EQ(Manager::instance(), nullptr);
    GameObject* inactive = GameObject::Create("inactive");
    inactive->AddComponent<Manager>();
    inactive->SetActive(false);
    EXPECT_EQ(Manager::instance(), nullptr);  // only active components count
    GameObject::Create("b")->AddComponent<Manager>();
    EXPECT_NE(Manager::instance(), nullptr);
}

TEST_F(Scenes, ASwitchInTheFrameAChildWasDestroyedFreesEverythingOnce) {
    struct Spawner : Component {
        void Update() override {
            GameObject* parent = GameObject::Create("parent");
            GameObject* child = GameObject::Create("child", parent);
            GameObject::Destroy(child);  // queued, and its parent goes with the scene below
            SceneManager::LoadScene(0);
        }
    };
    SceneManager::Register(0, "start", [] { GameObject::Create("start")->AddComponent<Marker>()->id = 0; });
    SceneManager::LoadScene(0);
    GameObject::Create("spawner")->AddComponent<Spawner>();
    Frames(1);
    EXPECT_EQ(GameObject::Find("parent"), nullptr);
    EXPECT_EQ(CurrentMarker(), 0);
}
