// The loading screen holds a scene that is ready early until it has been shown for over a second.
#include "FlowFixture.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "levels/Loadscene.h"

namespace {

class LoadsceneTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        SceneManager::Register(0, "start", [] { GameObject::Create("Loading")->AddComponent<Loadscene>(); });
        SceneManager::Register(1, "game", [this] {
            ++gameBuilds;
            GameObject::Create("GameMarker");
        });
    }
    static bool GameActive() {
        GameObject* marker = GameObject::Find("GameMarker");
        return marker && marker->activeInHierarchy() && SceneManager::activeScene() == 1;
    }
    int gameBuilds = 0;
};

TEST_F(LoadsceneTest, ReadySceneWaitsForTheMinimumTime) {
    harness->LoadScene(0);
    Frames(3);
    EXPECT_EQ(gameBuilds, 1);    // built in the background at once...
    EXPECT_FALSE(GameActive());  // ...and held
    ASSERT_NE(GameObject::Find("Loading"), nullptr);

    int frames = 3;
    while (!GameActive() && frames < 600) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(GameActive());
    // Activated on the first check after one second (60 frames), not later.
    EXPECT_GT(frames, 60);
    EXPECT_LE(frames, 62);
    EXPECT_EQ(GameObject::Find("Loading"), nullptr);
    EXPECT_EQ(gameBuilds, 1);
}

}  // namespace
