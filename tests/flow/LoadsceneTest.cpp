// The loading screen holds a scene that is ready early until it has been shown for over a second.
#include "FlowFixture.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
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

TEST_F(LoadsceneTest, ExactlyOneSecondIsNotYetEnough) {
    // At 15 times speed every frame adds exactly a quarter of a second: after four checks the timer
    // stands at exactly 1.0, which must still hold the scene; the fifth check lets it go.
    Time::timeScale = 15;
    harness->LoadScene(0);
    int frames = 0;
    while (!GameActive() && frames < 20) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(GameActive());
    EXPECT_EQ(frames, 5);
}

}  // namespace
