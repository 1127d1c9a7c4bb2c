// The "Fast pours" switch in the game's own settings panel, pressed as a player presses it: off on a
// fresh store, stored when switched on, and the next pour runs at the faster pace.
#include "FlowFixture.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "play/GamePlay.h"
#include "scenes/GameScene.h"
#include "tubes/Tube.h"

namespace {

GameObject* FindBelow(GameObject* root, const std::string& name) {
    if (root->name == name) return root;
    for (GameObject* child : root->children())
        if (GameObject* found = FindBelow(child, name)) return found;
    return nullptr;
}

class FastPoursFlowTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        RegisterGameScenes();
        ASSERT_TRUE(harness->StartGame());
        play = GamePlay::instance();
    }
    void TapRect(GameObject* obj) {
        Vec2 c[4];
        obj->GetComponent<RectTransform>()->GetScreenCorners(c);
        harness->TapScreen((c[0] + c[2]) * 0.5f);
    }
    // Seconds from the pouring tap until tube 0 is back at rest.
    float PourSeconds() {
        harness->TapWorld(play->tubes[0]->idlePos + Vec2{0, -2});
        harness->Seconds(0.5f);
        harness->TapWorld(play->tubes[1]->idlePos + Vec2{0, -2});
        EXPECT_TRUE(play->tubes[0]->busy());
        int frames = 0;
        Tube* t = play->tubes[0];
        while (frames < 300 &&
               (t->busy() || Vec2::Distance(t->transform().position().xy(), t->idlePos) > 1e-4f)) {
            harness->Frames(1);
            ++frames;
        }
        return frames / 60.0f;
    }
    GamePlay* play = nullptr;
};

TEST_F(FastPoursFlowTest, TheSwitchInTheSettingsIsStoredAndSpeedsThePours) {
    GameObject* settingsButton = GameObject::Find("Settings");
    ASSERT_NE(settingsButton, nullptr);
    TapRect(settingsButton);
    harness->Seconds(0.5f);  // the card pops in
    GameObject* row = GameObject::Find("Fast poursRow");
    ASSERT_NE(row, nullptr) << "the settings show a Fast pours switch";
    GameObject* toggleObj = FindBelow(row, "Switch");
    ASSERT_NE(toggleObj, nullptr);
    Toggle* toggle = toggleObj->GetComponent<Toggle>();
    Text* status = FindBelow(row, "Status")->GetComponent<Text>();
    EXPECT_FALSE(toggle->isOn()) << "off on a fresh store";
    EXPECT_EQ(status->text, "Off");
    EXPECT_FALSE(Prefs::HasKey("fastPours"));

    TapRect(toggleObj);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(status->text, "On");
    EXPECT_EQ(Prefs::GetInt("fastPours"), 2021);

    row->parent()->parent()->SetActive(false);  // the card's root: the panel closes
    harness->Frames(2);
    const float fast = PourSeconds();
    EXPECT_GT(fast, 0.3f);
    EXPECT_LT(fast, 0.85f) << "a one-unit pour from the tap to rest takes about 1.3 s at the designed pace";
}

}  // namespace
