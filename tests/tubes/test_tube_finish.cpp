// The finished tube on the fixed clock: the cork drops and seats with its chime and a glint over the
// glass, stays while the tube is finished, leaves when a rewind or a pour breaks the tube up and comes
// back quietly when a rewind makes it whole; the level's last tube makes every finished tube shine in
// turn, with the burst and the final chime, before the level-complete panel.
#include <gtest/gtest.h>

#include <vector>

#include "engine/AudioSource.h"
#include "engine/ParticleSystem.h"
#include "tubes/BoardFixture.h"
#include "tubes/TubeFinish.h"

namespace {
constexpr int R = 0, B = 1, G = 2;

class TubeFinishTest : public BoardTest {
protected:
    TubeFinish* finishOf(int i) const { return tube(i)->finish; }
    static bool Playing(const std::shared_ptr<AudioClip>& clip) {
        if (!clip) return false;
        std::vector<AudioSource*> sources;
        for (GameObject* root : World::Get().roots()) root->GetComponentsInChildren<AudioSource>(sources);
        for (AudioSource* s : sources)
            if (s->clip == clip && s->isPlaying()) return true;
        return false;
    }
    // Pours and steps until the pour has ended (the receiver settled).
    void Pour(int giver, int receiver) {
        Tap(giver);
        h.Seconds(0.4f);
        Tap(receiver);
        ASSERT_TRUE(h.StepUntil([&] { return !tube(receiver)->busy(); }, 5));
    }
    float CorkY(int i) const { return finishOf(i)->cork->gameObject()->transform().localPosition().y; }
};

TEST_F(TubeFinishTest, ACompletedTubeGetsItsCorkWithAChimeAndAGlint) {
    Load({{_, _, _, R}, {_, R, R, R}, {B, B, B, B}});
    TubeFinish* f = finishOf(1);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->corkClip, nullptr);
    h.Frames(2);
    EXPECT_FALSE(f->corked());
    EXPECT_FALSE(f->cork->enabled());
    EXPECT_TRUE(finishOf(2)->seated() || finishOf(2)->corked())
        << "a tube that starts full of one colour is finished too";

    Pour(0, 1);
    EXPECT_TRUE(tube(1)->totalFinish());
    EXPECT_TRUE(f->corked());
    EXPECT_GT(CorkY(1), f->seatY + 0.5f) << "it starts above the mouth";
    bool chimed = false, glinted = false, fell = true;
    float lastY = CorkY(1);
    for (int frame = 0; frame < 90; ++frame) {
        h.Frames(1);
        if (!f->seated() && CorkY(1) > lastY + 1e-4f &&
            CorkY(1) > f->seatY + TubeFinish::kBounceHeight + 1e-3f)
            fell = false;  // rose above the bounce on the way down
        lastY = CorkY(1);
        chimed = chimed || Playing(f->corkClip);
        glinted = glinted || (f->shining() && f->glint->enabled() && f->glint->color.a > 0.1f);
    }
    EXPECT_TRUE(fell);
    EXPECT_TRUE(f->seated());
    EXPECT_NEAR(CorkY(1), f->seatY, 1e-4f);
    EXPECT_TRUE(chimed);
    EXPECT_TRUE(glinted);
    EXPECT_FALSE(f->glint->enabled()) << "the glint is short";
    h.Seconds(3);
    EXPECT_TRUE(f->seated()) << "a finished tube stays corked";
    EXPECT_TRUE(f->cork->enabled());
    EXPECT_FLOAT_EQ(f->cork->color.a, 1.0f);
}

TEST_F(TubeFinishTest, TheCorkFollowsTheWaterThroughRewindsAndPoursOut) {
    // The greens keep the level from being won on the way.
    Load({{_, _, _, R}, {_, R, R, R}, {B, B, B, B}, {_, _, _, _}, {_, _, G, G}, {_, _, G, G}});
    TubeFinish* f = finishOf(1);
    Pour(0, 1);
    h.Seconds(1);
    ASSERT_TRUE(f->seated());

    // Rewind breaks the tube up again: the cork comes off.
    ASSERT_TRUE(Settle());
    play->_Rewind();
    h.Seconds(TubeFinish::kLeaveSeconds + 0.05f);
    EXPECT_FALSE(f->corked());
    EXPECT_FALSE(f->cork->enabled());

    // Completed again, then poured out whole into the empty tube: off as the pour starts.
    Pour(0, 1);
    h.Seconds(1);
    ASSERT_TRUE(f->seated());
    Tap(1);
    h.Seconds(0.4f);
    EXPECT_TRUE(f->seated()) << "lifting a finished tube keeps its cork";
    Tap(3);
    h.Frames(2);
    EXPECT_FALSE(f->corked());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(finishOf(3)->corked()) << "the tube it went into is finished now";

    // Rewinding that pour makes tube 1 whole again: the cork comes back, without a chime (once tube
    // 3's own chime has died away: the corks share one clip).
    h.Seconds(2);
    play->_Rewind();
    bool chimed = false;
    for (int frame = 0; frame < 40; ++frame) {
        h.Frames(1);
        chimed = chimed || Playing(f->corkClip);
    }
    EXPECT_TRUE(f->seated());
    EXPECT_FALSE(finishOf(3)->corked());
    EXPECT_FALSE(chimed) << "only a completion by a pour chimes";
}

TEST_F(TubeFinishTest, TheLastTubeMakesEveryFinishedTubeShineBeforeThePanel) {
    // Tube 2 completes the level; tubes 0 and 3 were finished before, tube 1 ends empty.
    Load({{R, R, R, R}, {_, _, _, B}, {_, B, B, B}, {B, B, B, B}});
    // Tube 3 is full blue: pour 1's one blue into 2 to win.
    h.Frames(2);
    Tap(1);
    h.Seconds(0.4f);
    Tap(2);
    ASSERT_TRUE(h.StepUntil([&] { return play->won; }, 5));
    const std::vector<int> finished = {0, 2, 3};
    std::vector<float> shineAt(4, -1);
    bool finalChime = false, burst = false;
    for (int frame = 0; frame < 108; ++frame) {  // the panel follows 1.8 s after the win
        h.Frames(1);
        for (int i : finished)
            if (shineAt[i] < 0 && finishOf(i)->shining()) shineAt[i] = frame / 60.0f;
        finalChime = finalChime || Playing(finishOf(2)->finalClip);
        burst = burst || finishOf(2)->burst->isPlaying();
    }
    for (int i : finished) EXPECT_GE(shineAt[i], 0.0f) << "tube " << i << " shone";
    EXPECT_LT(shineAt[0], shineAt[3]) << "left to right";
    EXPECT_GE(shineAt[0], TubeFinish::kRippleStart - 0.05f) << "after the last cork has seated";
    EXPECT_LT(shineAt[3], 1.5f);
    EXPECT_TRUE(finalChime);
    EXPECT_TRUE(burst) << "the last tube bursts";
    EXPECT_FALSE(finishOf(0)->burst->isPlaying()) << "only the last one";
    EXPECT_FALSE(finishOf(1)->corked()) << "an empty tube is not corked";
}

TEST_F(TubeFinishTest, AResetTubeForgetsItsCork) {
    Load({{_, _, _, R}, {_, R, R, R}, {B, B, B, B}});
    Pour(0, 1);
    h.Seconds(0.2f);
    play->LoadLevel(LevelOf({{_, _, _, R}, {_, R, R, R}, {_, _, _, _}}), 2);
    h.Frames(2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(finishOf(i)->corked()) << i;
        EXPECT_FALSE(finishOf(i)->shining()) << i;
    }
}
}  // namespace
