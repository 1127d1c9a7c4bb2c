// The level generator's curve, shuffle and checks. Every level starts solved and is mixed only by
// swapping the colours of two units, so each holds four units of every colour it uses.
#include "puzzle/LevelCurve.h"

#include <algorithm>
#include <utility>

namespace {
// A linear search is enough here, as the list holds at most the four colours of one tube.
bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

LevelCurve::LevelCurve() : LevelCurve(Options{}) {}
LevelCurve::LevelCurve(const Options& options) : options_(options) {}

// The result is the upper argument of the draw for `increase`: the square over 7 in whole numbers,
// held to 3..13. Three tubes give 9 / 7 = 1, raised to 3; eight give 9; ten give 14, cut to 13.
int LevelCurve::StageSpan(int t) {
    return std::clamp(t * t / 7, 3, 13);
}

// Must run before Next: the constructor only stores the options, while the counters set here
// decide the first size. The order of the draws at the end matters, since they share one random
// stream and another order would give other levels for the same seed.
void LevelCurve::Begin(uint64_t seed) {
    rng_.Seed(seed);
    maxSameColorRatio = options_.maxSameColorRatio;
    tubeCount = options_.tubeCount;
    empty = options_.empty;
    tubes.clear();
    increaseAmount = 0;
    reduceAmount = 0;
    instantiateTube = 0;
    lastColor = 0;
    colorA = colorB = 0;
    colorInTube.clear();
    colorsCheck.clear();
    tubeA = tubeB = nullptr;
    ballA = ballB = nullptr;

    changeTube = tubeCount;
    // With the defaults the threshold starts at 30 - 3 = 27 and falls by 27 / 7, about 3.86, a
    // level.
    sameColorRatio = maxSameColorRatio - tubeCount;
    sameColorRatioReduce = (maxSameColorRatio - tubeCount) / (2 * tubeCount + 1);
    reduceTime = R(1, 4);
    increase = R(2, StageSpan(tubeCount));
    reduce = R(1, 4);
}

LevelCurve::Drawn LevelCurve::Next() {
    Drawn drawn;
    // Size and threshold move once per level, ahead of the redraw loop, so a redraw mixes the same
    // size at the same threshold and differs only because the random stream has moved on.
    chooseSize();
    sameColorRatio -= sameColorRatioReduce;
    mixLevel();
    if (options_.checkSolvable) {
        for (int redraws = 0;; ++redraws) {
            const LevelSolver::Result r = solver_.Solve(levelData());
            if (r.outcome == LevelSolver::Outcome::GaveUp) {
                drawn.gaveUp = r.error;
                break;
            }
            if (r.outcome != LevelSolver::Outcome::Unsolvable) break;
            if (redraws >= kMaxRedraws) {
                drawn.keptUnsolvable = true;
                break;
            }
            ++drawn.redraws;
            mixLevel();
        }
    }
    drawn.level = levelData();
    return drawn;
}

std::vector<LevelData> LevelCurve::Generate(uint64_t seed, int count, const Options& options) {
    LevelCurve curve(options);
    curve.Begin(seed);
    std::vector<LevelData> levels;
    for (int i = 0; i < count; ++i) levels.push_back(curve.Next().level);
    return levels;
}

// Up to nine tubes, `changeTube` counts the base-size levels left in the stage and `increase`
// those left before a run of larger ones; the larger levels leave `changeTube` alone, so they
// lengthen the stage. From ten tubes on, `reduce` counts full-size levels and `reduceTime` smaller
// ones.
void LevelCurve::chooseSize() {
    const int t = tubeCount;
    if (t <= 9) {
        if (increase != 0 && increaseAmount <= 0) {
            if (changeTube != 0) {
                instantiateTube = t;
                changeTube -= 1;
                increase -= 1;
            } else {
                // The stage grows; this level keeps the previous size.
                tubeCount = t + 1;
                changeTube = t + 1;
                sameColorRatio = maxSameColorRatio - (t + 1);
                sameColorRatioReduce = (maxSameColorRatio - (t + 1)) / (t + 2);
            }
        } else if (increase != 0 && increaseAmount >= 1) {
            const int r = R(1, increaseAmount);
            instantiateTube = std::min(instantiateTube + r, 12);
            increaseAmount -= r;
        } else {
            // A run of larger levels begins.
            increase = R(2, StageSpan(t));
            const int b = R(1, 4);
            increaseAmount = b;
            const int c = R(1, b);
            // `increase` ran out on a base-size level, so the step is added to t. With t = 5, b =
            // 3 and c = 2 this level has 7 tubes and 1 is left for the next.
            instantiateTube += c;
            increaseAmount -= c;
        }
    } else {
        if (reduce != 0) {
            instantiateTube = t;
            reduce -= 1;
            // This level's size is already set from t, so growth shows from a later level on. At
            // 12 tubes the stage is final and `changeTube` is no longer counted.
            if (t <= 11) {
                if (changeTube == 0) {
                    const int grown = std::min(t + 1, 12);
                    tubeCount = grown;
                    changeTube = grown;
                    sameColorRatio = maxSameColorRatio - grown;
                    sameColorRatioReduce = (maxSameColorRatio - grown) / (grown + 1);
                }
                changeTube -= 1;
            }
        } else {
            // At t = 10 the threshold goes back to 20 and its fall becomes 80, so Next brings it
            // to -60 and no roll in mixLevel comes in under it.
            if (reduceTime == 0) {
                reduceTime = R(1, 4);
                sameColorRatio = maxSameColorRatio - t;
                // Taken while `reduce` is still 0: the threshold drops by four times its size.
                sameColorRatioReduce = (maxSameColorRatio - t) / (reduce + 0.25f);
                reduce = R(1, 3);
            }
            reduceTime -= 1;
            reduceAmount = R(1, 5);
            instantiateTube = t - reduceAmount;
        }
    }
}

void LevelCurve::mixLevel() {
    createFinishedData();

    for (int p = 0; p < instantiateTube; ++p) {
        colorInTube.clear();
        lastColor = -1;
        tubeA = &tubes[p];
        for (int j = 0; j < 4; ++j) {
            ballA = &tubeA->balls[j];
            getBallB();
            if (!colorInTube.empty()) {
                const bool fresh = !Contains(colorInTube, ballB->colorID) && ballB->colorID != lastColor;
                if (!fresh) {
                    // The first pick is dropped and another drawn. A roll within the threshold
                    // accepts anything; otherwise only a repeat of the colour just placed is drawn
                    // again, while a colour from further back in the tube passes.
                    while (true) {
                        getBallB();
                        const float u = U();
                        if (u <= sameColorRatio) break;
                        if (Contains(colorInTube, ballB->colorID) && ballB->colorID == lastColor) continue;
                        break;
                    }
                }
            }
            lastColor = ballB->colorID;
            if (!Contains(colorInTube, lastColor)) colorInTube.push_back(lastColor);
            colorA = ballA->colorID;
            colorB = ballB->colorID;
            ballA->colorID = colorB;
            ballB->colorID = colorA;
        }
    }

    // This waits until every tube is mixed, because a swap for a later tube can reach into an
    // earlier one and put equal colours side by side again.
    for (int p = 0; p < instantiateTube; ++p) {
        tubeA = &tubes[p];
        if (U() > sameColorRatio) checkSameColor2();
        if (U() > sameColorRatio) checkSameColor1();
    }
}

void LevelCurve::createFinishedData() {
    tubes.clear();
    tubes.reserve(std::max(instantiateTube, 0));
    for (int k = 0; k < instantiateTube; ++k) tubes.emplace_back(k, k);
}

// Needs at least two tubes, or the inner loop never ends. With two or more a partner exists: the
// other tubes hold at least four units, and at most three can share the colour of ballA.
void LevelCurve::getBallB() {
    do {
        do {
            tubeB = &tubes[R(0, instantiateTube)];
        } while (tubeB->x == tubeA->x);
        ballB = &tubeB->balls[R(0, 4)];
    } while (ballB->colorID == ballA->colorID);
}

// Breaks a run by moving its last unit onward past each different colour: 1 1 2 3 becomes 1 2 1 3,
// then 1 2 3 1. `last` stays at the run's colour while that unit travels.
void LevelCurve::checkSameColor1() {
    auto& b = tubeA->balls;
    int last = b[0].colorID;
    bool run = false;
    for (int k = 1; k < 4; ++k) {
        if (b[k].colorID == last) {
            run = true;
        } else if (run) {
            std::swap(b[k].colorID, b[k - 1].colorID);
        } else {
            last = b[k].colorID;
            run = false;
        }
    }
}

// Breaks a pair that follows another colour by swapping its first unit back: 1 2 2 3 becomes 2 1 2
// 3. `changed` is first set at k = 1, so k - 2 is never negative. A pair in the first two slots is
// left to checkSameColor1.
void LevelCurve::checkSameColor2() {
    auto& b = tubeA->balls;
    int last = b[0].colorID;
    bool changed = false;
    for (int k = 1; k < 4; ++k) {
        if (b[k].colorID != last) {
            last = b[k].colorID;
            changed = true;
        } else if (changed) {
            std::swap(b[k - 2].colorID, b[k - 1].colorID);
            changed = false;
        } else {
            changed = false;
        }
    }
}

// With n tubes there are 4n units and n allowed colours, so if none reaches five, each has exactly
// four. The range test comes first because the colour is used as an index.
bool LevelCurve::ColorCountOk() {
    colorsCheck.assign(std::max(instantiateTube, 0), 0);
    for (int p = 0; p < instantiateTube; ++p) {
        for (int k = 0; k < 4; ++k) {
            const int c = tubes[p].balls[k].colorID;
            if (c < 0 || c >= instantiateTube || ++colorsCheck[c] == 5) {
                return false;
            }
        }
    }
    return true;
}

LevelData LevelCurve::levelData() const {
    LevelData level;
    level.tubeCount = instantiateTube;
    level.empty = empty;
    for (int p = 0; p < instantiateTube; ++p)
        for (int j = 0; j < 4; ++j) level.ballDatas.push_back(BallData{tubes[p].balls[j].colorID, {p, j}});
    return level;
}
