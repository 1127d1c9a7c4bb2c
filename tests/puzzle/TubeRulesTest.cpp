// The one tube rule: status, pourable amount, the pour itself and completion, on plain slots.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "puzzle/TubeRules.h"

namespace {
constexpr int N = -1;  // no water
constexpr int R = 0, B = 1, G = 2;
using Slots = std::array<int, 4>;
}  // namespace

TEST(TubeRules, StatusCountsFreeSlotsFromTheTopAndTheTopRun) {
    struct Case {
        Slots slots;
        TubeStatus expected;
    };
    const Case cases[] = {
        {{N, N, R, R}, {2, R, 2}},
        {{R, B, B, B}, {0, R, 1}},
        {{N, N, N, N}, {4, -1, 0}},
        {{N, N, N, G}, {3, G, 1}},
        {{B, B, B, B}, {0, B, 4}},
        {{N, R, R, B}, {1, R, 2}},
        {{N, B, R, R}, {1, B, 1}},
        // A slot without water below water is skipped (water reserved further down counts).
        {{R, N, R, B}, {0, R, 2}},
        {{N, R, N, N}, {1, R, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TubeRules::ComputeStatus(c.slots), c.expected)
            << c.slots[0] << c.slots[1] << c.slots[2] << c.slots[3];
        // Same answer over the packed slot type the solver uses.
        const int8_t small[4] = {int8_t(c.slots[0]), int8_t(c.slots[1]), int8_t(c.slots[2]),
                                 int8_t(c.slots[3])};
        EXPECT_EQ(TubeRules::ComputeStatus(small), c.expected);
    }
}

TEST(TubeRules, PourableAmountFollowsTheGameRule) {
    struct Case {
        Slots giver, target;
        int amount;
    };
    const Case cases[] = {
        {{N, R, R, R}, {B, R, R, R}, 0},  // target full
        {{N, R, R, R}, {N, R, B, B}, 1},  // one free slot over red
        {{N, R, R, R}, {N, N, N, N}, 3},  // into an empty tube: the whole top run
        {{N, R, R, R}, {N, B, B, B}, 0},  // top colours differ
        {{N, R, R, R}, {N, N, R, B}, 2},  // limited by the room above red
        {{N, N, R, B}, {N, N, N, R}, 1},  // limited by the giver's run
        {{R, R, R, R}, {N, N, N, N}, 4},  // a complete tube may pour all of it into an empty one
        {{N, N, N, N}, {N, N, N, N}, 0},  // an empty giver gives nothing
        {{N, N, N, N}, {N, N, R, R}, 0}, {{B, R, R, R}, {N, N, N, B}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(TubeRules::PourableAmount(c.giver, c.target), c.amount);
}

TEST(TubeRules, PourMovesTheAmountAndLeavesRefusedTubesAlone) {
    struct Case {
        Slots giver, target, giverAfter, targetAfter;
        int amount;
    };
    const Case cases[] = {
        {{N, R, R, B}, {N, N, N, R}, {N, N, N, B}, {N, R, R, R}, 2},
        {{R, R, R, B}, {N, R, G, G}, {N, R, R, B}, {R, R, G, G}, 1},
        {{R, R, R, R}, {N, N, N, N}, {N, N, N, N}, {R, R, R, R}, 4},
        {{N, B, R, R}, {N, N, R, R}, {N, B, R, R}, {N, N, R, R}, 0},
        {{N, N, N, N}, {N, N, N, N}, {N, N, N, N}, {N, N, N, N}, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(TubeRules::Pour(c.giver, c.target), c.amount);
        EXPECT_EQ(c.giver, c.giverAfter);
        EXPECT_EQ(c.target, c.targetAfter);
    }
}

TEST(TubeRules, CompleteMeansFourOfOneColour) {
    EXPECT_TRUE(TubeRules::IsComplete(Slots{G, G, G, G}));
    EXPECT_FALSE(TubeRules::IsComplete(Slots{N, G, G, G}));  // one colour but not full
    EXPECT_FALSE(TubeRules::IsComplete(Slots{G, G, G, R}));
    EXPECT_FALSE(TubeRules::IsComplete(Slots{G, N, G, G}));
    EXPECT_FALSE(TubeRules::IsComplete(Slots{N, N, N, N}));
    static_assert(TubeRules::PourableAmount(TubeStatus{2, 3, 2}, TubeStatus{1, 3, 1}) == 1);
}
