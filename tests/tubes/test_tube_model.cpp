// The tube's rules on real tube objects: status, the pour rule, reserving slots, settling completion,
// the completion rewards, reset and the pools.
#include <gtest/gtest.h>

#include <vector>

#include "TubeFixture.h"
#include "currency/FlyingWaterDrop.h"
#include "currency/WaterDropCollect.h"
#include "engine/ParticleSystem.h"
#include "engine/SortingGroup.h"
#include "engine/SpriteRenderer.h"
#include "tubes/TubePool.h"

namespace {
constexpr int R = 0, B = 1, G = 2;

// Expected status of a tube: `empty` counts the free slots, `topColor` is -1 when there is no
// water, and `topLevel` is the length of the unbroken run of one colour starting at the topmost
// water. {_, R, B, R} gives 1, R, 1, because the blue ends the run before the second red.
struct StatusCase {
    const char* name;
    Slots slots;
    int empty, topColor, topLevel;
};

// `amount` is the smaller of the giver's top run and the target's free slots, provided the target
// is empty or shows the same colour on top; otherwise it is 0. Three red over one free slot give
// min(3, 1) = 1.
struct PourCase {
    const char* name;
    Slots giver, target;
    int amount;
};
}  // namespace

TEST_F(TubeTest, StatusFollowsTheTopRun) {
    const StatusCase cases[] = {
        {"two red at the bottom", {_, _, R, R}, 2, R, 2},
        {"red over three blue", {R, B, B, B}, 0, R, 1},
        {"no water", {_, _, _, _}, 4, -1, 0},
        {"three red", {_, R, R, R}, 1, R, 3},
        {"full of one colour", {G, G, G, G}, 0, G, 4},
        {"run broken by another colour", {_, R, B, R}, 1, R, 1},
        {"one unit", {_, _, _, B}, 3, B, 1},
    };
    for (const StatusCase& c : cases) {
        Tube* t = MakeTube(c.slots);
        EXPECT_EQ(t->empty, c.empty) << c.name;
        EXPECT_EQ(t->topColor, c.topColor) << c.name;
        EXPECT_EQ(t->topLevel, c.topLevel) << c.name;
    }
}

TEST_F(TubeTest, ReservedSlotsCountAsWater) {
    Tube* t = MakeTube({_, _, R, R});
    // Reserving gives the slot a colour and a target but no volume yet. Status goes by the target,
    // so `empty` drops from 2 to 1 and the red run grows from 2 to 3 before any water arrives.
    // Without this a second pour could claim the same slot.
    t->waterLayers[1]->Prepare(R);
    t->GetCurrentStatus();
    EXPECT_EQ(t->empty, 1);
    EXPECT_EQ(t->topLevel, 3);
    EXPECT_EQ(t->waterLayers[1]->currentVolume(), 0.0f);
}

TEST_F(TubeTest, PourRuleTable) {
    const PourCase cases[] = {
        {"three red into one free slot over red", {_, R, R, R}, {_, R, B, B}, 1},
        {"three red into an empty tube", {_, R, R, R}, {_, _, _, _}, 3},
        {"three red into a full tube", {_, R, R, R}, {R, B, B, B}, 0},
        {"three red onto blue", {_, R, R, R}, {_, B, R, R}, 0},
        {"complete tube into an empty one", {G, G, G, G}, {_, _, _, _}, 4},
        {"empty giver into an empty tube", {_, _, _, _}, {_, _, _, _}, 0},
        {"empty giver onto red", {_, _, _, _}, {_, _, _, R}, 0},
        {"two red into two free over red", {R, R, B, B}, {_, _, R, R}, 2},
        {"one red, run broken below, into three free", {_, _, R, B}, {_, _, _, R}, 1},
        {"any colour into an empty tube", {_, B, R, R}, {_, _, _, _}, 1},
    };
    for (const PourCase& c : cases) {
        Tube* giver = MakeTube(c.giver, {-2, 0});
        Tube* target = MakeTube(c.target, {2, 0});
        EXPECT_EQ(giver->PourableAmount(target), c.amount) << c.name;
    }
}

TEST_F(TubeTest, PrepareToFillReservesTheLowestFreeSlotsFirst) {
    Tube* t = MakeTube({_, _, R, R});
    // Index 3 is the bottom slot, so of the free slots 0 and 1 the lower one, 1, comes first. The
    // order of the returned layers is the order in which the water has to rise.
    const std::vector<WaterLayer*> layers = t->PrepareToFill(R, 2);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0], t->waterLayers[1]);
    EXPECT_EQ(layers[1], t->waterLayers[0]);
    EXPECT_EQ(t->empty, 0);
    EXPECT_TRUE(t->busy());
    EXPECT_EQ(t->fillAmount, 2);
    for (WaterLayer* l : layers) {
        EXPECT_EQ(l->targetVolume, 1);
        EXPECT_EQ(l->currentVolume(), 0.0f);
        EXPECT_EQ(l->colorID, R);
    }
}

// With one red at the bottom, the first reservation takes slots 2 and 1, leaving only slot 0 for
// the second. Each reservation raises the busy count by one and needs its own FillFinish.
TEST_F(TubeTest, SecondReservationSitsAboveTheFirstAndCompletionWaitsForBoth) {
    Tube* t = MakeTube({_, _, _, R});
    auto first = t->PrepareToFill(R, 2);
    auto second = t->PrepareToFill(R, 1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], t->waterLayers[0]);
    EXPECT_EQ(t->busyCount(), 2);
    // SetData takes the place of the fill animation here, since PrepareToFill leaves its layers at
    // volume 0.
    for (auto* l : first) l->SetData(R);
    for (auto* l : second) l->SetData(R);

    t->FillFinish();
    EXPECT_TRUE(t->busy());
    EXPECT_FALSE(t->totalFinish()) << "completion is judged only when the last pour ends";
    t->FillFinish();
    EXPECT_FALSE(t->busy());
    EXPECT_TRUE(t->totalFinish());
}

TEST_F(TubeTest, FillFinishJudgesCompletionFromAllFourSlots) {
    struct Case {
        Slots slots;
        bool complete;
    } cases[] = {
        {{R, R, R, R}, true},  {{_, R, R, R}, false}, {{R, R, R, B}, false},
        {{B, R, R, R}, false}, {{_, _, _, _}, false},
    };
    for (const Case& c : cases) {
        Tube* t = MakeTube(c.slots);
        // An amount of 0 reserves no slot, so the table's slots are judged as they stand, while
        // FillFinish still has a pour to end.
        t->PrepareToFill(R, 0);
        // Raised as during a pour, so that the check below can tell that FillFinish put the
        // resting order back.
        t->sortingGroup->sortingOrder = 40;
        t->FillFinish();
        EXPECT_EQ(t->totalFinish(), c.complete);
        EXPECT_EQ(t->sortingGroup->sortingOrder, t->originOrder) << "a settled receiver draws at rest again";
    }
}

TEST_F(TubeTest, CompletionWithoutACollectorStillPlaysItsEffects) {
    Tube* t = MakeTube({R, R, R, R});
    t->SetTotalFinish(true);
    int playing = 0;
    for (ParticleSystem* ps : t->finishPSs) playing += ps->isPlaying() ? 1 : 0;
    EXPECT_EQ(playing, 1) << "one of the completion effects, drawn at random";
    // One second outlasts the half-second pause and the four drop steps of 0.05 s, so the routine
    // runs to its end with no collector in the world.
    h.Seconds(1.0f);  // the drop routine runs with nothing to release drops to
}

TEST_F(TubeTest, CompletionReleasesFourDropsOnceThePauseHasPassed) {
    WaterDropCollect* collector = nullptr;
    std::vector<double> released;
    h.Build([&] {
        auto* obj = GameObject::Create("Drops");
        collector = obj->AddComponent<WaterDropCollect>();
        // The builder runs once for each drop made, so the times it records are the release times.
        // It holds `released` by reference, so drops may only be released while this test body
        // runs.
        collector->flyingWaterDropPrefab.builder = [&released](GameObject* parent) {
            released.push_back(Time::time);
            return GameObject::Create("drop", parent)->AddComponent<FlyingWaterDrop>();
        };
    });
    Tube* t = MakeTube({R, R, R, R});
    const double completedAt = Time::time;
    t->SetTotalFinish(true);
    h.Seconds(1.0f);
    ASSERT_EQ(released.size(), 4u);
    // The first drop comes after the 0.5 s pause plus one 0.05 s step. Waits end on whole frames,
    // hence up to two frames of lateness: between 0.55 and about 0.583 s.
    EXPECT_GE(released[0] - completedAt, 0.5 + 0.05 - 1e-6);
    EXPECT_LE(released[0] - completedAt, 0.5 + 0.05 + 2.0 / 60.0);
    for (size_t i = 1; i < released.size(); ++i) {
        EXPECT_NEAR(released[i] - released[i - 1], 0.05, 1.0 / 60.0 + 1e-6);
    }

    // The same colour completed again in this level pays nothing more; another colour does.
    Tube* again = MakeTube({R, R, R, R}, {3, 0});
    again->SetTotalFinish(true);
    h.Seconds(1.0f);
    EXPECT_EQ(released.size(), 4u);
    // Blue is checked through the collector's list of paid colours, which now holds red and blue;
    // the repeated red added no entry.
    Tube* blue = MakeTube({B, B, B, B}, {-3, 0});
    blue->SetTotalFinish(true);
    h.Seconds(1.0f);
    EXPECT_EQ(collector->collectColorIDs.size(), 2u);
}

// Every piece of state that Reset must clear is first disturbed: a reservation, completion,
// position, turn, drawing order and filling. SetTotalFinish sets the flag without judging the
// slots, so even this mixed tube counts as finished beforehand.
TEST_F(TubeTest, ResetTubeIsEmptyIdleAndBackInItsPool) {
    Tube* t = MakeTube({_, B, R, R}, {1, 1});
    t->PrepareToFill(B, 1);
    t->SetTotalFinish(true);
    t->transform().SetPosition({3, 3, 0});
    t->transform().SetRotation(-50);
    t->sortingGroup->sortingOrder = 30;
    t->Filling(true);

    t->Reset();
    EXPECT_EQ(t->empty, 4);
    EXPECT_FALSE(t->busy());
    EXPECT_FALSE(t->totalFinish());
    EXPECT_FALSE(t->filling);
    // The tube goes back to the place where MakeTube anchored it, not to where it was last moved.
    EXPECT_EQ(t->transform().position().xy(), (Vec2{1, 1}));
    EXPECT_EQ(t->transform().rotation(), 0.0f);
    EXPECT_EQ(t->sortingGroup->sortingOrder, t->originOrder);
    // Being inactive is what makes a tube available to its pool again.
    EXPECT_FALSE(t->gameObject()->activeSelf());
    EXPECT_FALSE(t->waterLine->enabled());
    for (WaterLayer* l : t->waterLayers) {
        EXPECT_EQ(l->targetVolume, 0);
        EXPECT_FALSE(l->spriteRenderer->enabled());
    }
}

TEST_F(TubeTest, PoolReusesInactiveTubesBeforeMakingCopies) {
    std::vector<TubePool*> pools;
    h.Build([&] { pools = BuildTubePools(board); });
    ASSERT_EQ(static_cast<int>(pools.size()), TubeStyles::Count());
    TubePool* pool = pools[0];
    for (TubePool* p : pools) EXPECT_EQ(p->origin, nullptr) << "a style's template waits for its first tube";

    Tube* a = pool->GetTube();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(pool->origin, nullptr);
    EXPECT_FALSE(pool->origin->gameObject()->activeSelf()) << "the template waits, inactive";
    EXPECT_EQ(pools[1]->origin, nullptr) << "other styles are not made";
    EXPECT_NE(a, pool->origin);
    EXPECT_FALSE(a->gameObject()->activeSelf()) << "handed out inactive; the caller activates it";
    EXPECT_EQ(a->gameObject()->parent(), pool->origin->gameObject()->parent());
    // Nothing but the active flag marks a tube as taken, so a caller must activate the one it got
    // before asking for another, or it receives the same tube twice.
    EXPECT_EQ(pool->GetTube(), a) << "an inactive tube is handed out again";

    a->gameObject()->SetActive(true);
    Tube* b = pool->GetTube();
    EXPECT_NE(b, a);
    // The count covers `a` and `b` only; the template is kept apart in `origin`.
    EXPECT_EQ(pool->tubes.size(), 2u) << "all active: exactly one new copy";
    b->gameObject()->SetActive(true);
    // Reset deactivates `a` while `b` stays active, so the next request finds `a` and the pool
    // does not grow.
    a->Reset();
    EXPECT_EQ(pool->GetTube(), a);
    EXPECT_EQ(pool->tubes.size(), 2u);
    EXPECT_EQ(a->empty, 4);
}
