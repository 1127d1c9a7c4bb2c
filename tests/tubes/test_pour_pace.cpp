// Pour pace on the fixed clock: the "Fast pours" switch runs a whole pour at about twice the speed, a
// tap on a tube that flies back after its pour lifts it (on its glass and at its resting place), and a
// tap on a tube being poured into hurries the pour along visibly.
#include <gtest/gtest.h>

#include "engine/Prefs.h"
#include "tubes/BoardFixture.h"
#include "tubes/PourPace.h"
#include "tubes/TubeHomeArea.h"

namespace {
constexpr int R = 0, B = 1;
// 0: blue over red, 1: empty, 2: one red, 3: full blue.
const std::vector<Slots> kBoard = {{_, _, B, R}, {_, _, _, _}, {_, _, _, R}, {B, B, B, B}};

class PourPaceTest : public BoardTest {
protected:
    bool AtRest(int i) const {
        return Vec2::Distance(tube(i)->transform().position().xy(), tube(i)->idlePos) < 1e-4f &&
               Untilted(tube(i)) < 1e-3f;
    }
    // Seconds from the pouring tap until the giver is back at rest and upright; `during` runs once per
    // frame while the pour runs.
    float PourToRest(int giver, int receiver, const std::function<void(int frame)>& during = {}) {
        Tap(giver);
        h.Seconds(0.5f);
        Tap(receiver);
        EXPECT_TRUE(tube(giver)->busy());
        int frames = 0;
        while (!AtRest(giver) && frames < 600) {
            if (during) during(frames);
            h.Frames(1);
            ++frames;
        }
        return static_cast<float>(frames) / 60.0f;
    }
};

TEST_F(PourPaceTest, FastPoursRunAWholePourAtAboutTwiceTheSpeed) {
    EXPECT_FALSE(PourPace::fast()) << "off on a fresh store";
    struct Case {
        int giver, receiver;
    } pours[] = {{0, 1}, {3, 1}};  // one unit, four units
    for (const Case& c : pours) {
        PourPace::SetFast(false);
        Load(kBoard);
        const float designed = PourToRest(c.giver, c.receiver);
        PourPace::SetFast(true);
        EXPECT_EQ(Prefs::GetInt(PourPace::kKey), PourPace::kOn);
        Load(kBoard);
        const float fast = PourToRest(c.giver, c.receiver);
        EXPECT_GT(designed, 1.0f);
        EXPECT_NEAR(designed / fast, 2.0f, 0.2f) << c.giver << " into " << c.receiver;
        // The fill keeps up with the faster tilt: the receiver's water has all arrived.
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(tube(c.receiver)->filling);
        EXPECT_EQ(SlotsOf(c.receiver)[3], B);
    }
    PourPace::SetFast(false);
    EXPECT_EQ(Prefs::GetInt(PourPace::kKey), 0);
}

// A tube answers taps from the moment it starts back after its pour: on its glass wherever it flies, and
// at its resting place, where a player taps for it.
TEST_F(PourPaceTest, ATubeFlyingBackAfterItsPourCanBeLiftedOnItsGlassOrAtItsPlace) {
    struct Case {
        const char* name;
        float intoReturn;  // seconds after the return began
        bool atRestingPlace;
    } cases[] = {
        {"its glass, at the start of the return", 0.02f, false},
        {"its glass, half way back", 0.25f, false},
        {"its resting place, at the start of the return", 0.02f, true},
        {"its resting place, half way back", 0.25f, true},
    };
    for (const Case& c : cases) {
        Load(kBoard);
        Tap(0);
        h.Seconds(0.5f);
        Tap(1);  // the blue goes; the red stays in tube 0
        ASSERT_TRUE(h.StepUntil([&] { return !tube(0)->busy(); }, 5)) << c.name;
        h.Seconds(c.intoReturn);
        ASSERT_FALSE(AtRest(0)) << c.name << ": still on its way";
        if (c.atRestingPlace)
            h.TapWorld(tube(0)->idlePos + Vec2{0, -2});
        else
            Tap(0);
        EXPECT_EQ(play->giver, tube(0)) << c.name;
        h.Seconds(0.6f);
        EXPECT_LT(Vec2::Distance(tube(0)->transform().position().xy(), tube(0)->idlePos + Vec2{0, 0.5f}),
                  1e-3f)
            << c.name << ": it ends up lifted at its own place";
        // And it pours on from there.
        Tap(2);
        EXPECT_TRUE(tube(0)->busy()) << c.name;
        ASSERT_TRUE(Settle()) << c.name;
        EXPECT_EQ(SlotsOf(2), (Slots{_, _, R, R})) << c.name;
    }
}

TEST_F(PourPaceTest, TheRestingPlaceAnswersOnlyWhileTheTubeIsAwayAndNotPouring) {
    Load(kBoard);
    auto* home = tube(0)->GetComponent<TubeHomeArea>();
    ASSERT_NE(home, nullptr);
    h.Frames(1);
    EXPECT_FALSE(home->standingIn()) << "at rest its own collider is enough";
    Tap(0);
    h.Seconds(0.3f);
    EXPECT_TRUE(home->standingIn()) << "lifted";
    Tap(1);
    h.Frames(2);
    EXPECT_FALSE(home->standingIn()) << "pouring: no taps, as on its glass";
    ASSERT_TRUE(h.StepUntil([&] { return !tube(0)->busy(); }, 5));
    h.Frames(1);
    EXPECT_TRUE(home->standingIn()) << "flying back";
    ASSERT_TRUE(Settle());
    h.Frames(1);
    EXPECT_FALSE(home->standingIn());
}

// A tap on the tube being poured into raises the pace for every running pour until a tube is back at rest.
TEST_F(PourPaceTest, ATapOnTheTubeBeingPouredIntoHurriesThePour) {
    Load(kBoard);
    const float designed = PourToRest(3, 1);
    Load(kBoard);
    bool tapped = false;
    float fastest = 1;
    const float hurried = PourToRest(3, 1, [&](int frame) {
        if (frame == 10 && !tapped) {
            tapped = true;
            Tap(1);  // busy: it is being filled
        }
        if (tapped) fastest = std::max(fastest, Time::timeScale);
    });
    EXPECT_FLOAT_EQ(fastest, 2.5f);
    EXPECT_LT(hurried, designed * 0.55f) << "designed " << designed << " s, hurried " << hurried << " s";
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f) << "back to the normal pace once the giver is home";
}
}  // namespace
