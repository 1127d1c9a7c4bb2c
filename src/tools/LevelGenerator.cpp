// The level generator's curve, shuffle and checks. Every level starts solved and is mixed only by
// swapping the colours of two units, so each holds four units of every colour it uses.
#include "tools/LevelGenerator.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/Extension.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "puzzle/LevelFile.h"

namespace {
bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
// How often a level may be drawn again before the generator keeps what it has.
constexpr int kMaxRedraws = 1000;
}  // namespace

LevelGenerator::LevelGenerator() : LevelGenerator(Options{}) {}
LevelGenerator::LevelGenerator(const Options& options) : options_(options) {}

void LevelGenerator::Start() {
    if (!running_ && !finished_) Begin(Platform::DataPath() + "/Levels", seed);
    StartCoroutine(generating());
}

Routine LevelGenerator::generating() {
    while (Step()) co_await NextFrame();
}

int LevelGenerator::StageSpan(int t) {
    return std::clamp(t * t / 7, 3, 13);
}

void LevelGenerator::Begin(const std::string& outputPath, uint64_t seed) {
    rng_.Seed(seed);
    path = outputPath;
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
    sameColorRatio = maxSameColorRatio - tubeCount;
    sameColorRatioReduce = (maxSameColorRatio - tubeCount) / (2 * tubeCount + 1);
    reduceTime = R(1, 4);
    increase = R(2, StageSpan(tubeCount));
    reduce = R(1, 4);

    i_ = 0;
    written_ = 0;
    redrawn_.clear();
    error_.clear();
    finished_ = options_.lastLevel < options_.firstLevel;
    running_ = !finished_;
}

bool LevelGenerator::Step() {
    if (!running_) return false;
    const int level = options_.firstLevel + i_;

    chooseSize();
    sameColorRatio -= sameColorRatioReduce;
    mixLevel();
    if (options_.checkSolvable) {
        for (int redraws = 0;; ++redraws) {
            const LevelSolver::Result r = solver_.Solve(levelData());
            if (r.outcome == LevelSolver::Outcome::GaveUp) {
                Log::Warning("level " + std::to_string(level) + ": solver gave up (" + r.error + "), kept");
                break;
            }
            if (r.outcome != LevelSolver::Outcome::Unsolvable) break;
            if (redraws >= kMaxRedraws) {
                Log::Warning("level " + std::to_string(level) + " still unsolvable after " +
                             std::to_string(kMaxRedraws) + " draws, kept");
                break;
            }
            Log::Info("level " + std::to_string(level) + " unsolvable, drawn again");
            redrawn_.push_back(level);
            mixLevel();
        }
    }

    // Without a folder the level stays in memory (levelData()), as the daily puzzle takes it.
    if (!path.empty() && !save(level)) {
        running_ = false;
        return false;
    }
    ++written_;
    if (!checkColorCount()) {
        running_ = false;
        return false;
    }
    ++i_;
    if (options_.firstLevel + i_ > options_.lastLevel) {
        running_ = false;
        finished_ = true;
    }
    return true;
}

void LevelGenerator::chooseSize() {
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
            instantiateTube += c;
            increaseAmount -= c;
        }
    } else {
        if (reduce != 0) {
            instantiateTube = t;
            reduce -= 1;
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

void LevelGenerator::mixLevel() {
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

    for (int p = 0; p < instantiateTube; ++p) {
        tubeA = &tubes[p];
        if (U() > sameColorRatio) checkSameColor2();
        if (U() > sameColorRatio) checkSameColor1();
    }
}

void LevelGenerator::createFinishedData() {
    tubes.clear();
    tubes.reserve(std::max(instantiateTube, 0));
    for (int k = 0; k < instantiateTube; ++k) tubes.emplace_back(k, k);
}

void LevelGenerator::getBallB() {
    do {
        do {
            tubeB = &tubes[R(0, instantiateTube)];
        } while (tubeB->x == tubeA->x);
        ballB = &tubeB->balls[R(0, 4)];
    } while (ballB->colorID == ballA->colorID);
}

void LevelGenerator::checkSameColor1() {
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

void LevelGenerator::checkSameColor2() {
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

bool LevelGenerator::checkColorCount() {
    colorsCheck.assign(std::max(instantiateTube, 0), 0);
    for (int p = 0; p < instantiateTube; ++p) {
        for (int k = 0; k < 4; ++k) {
            const int c = tubes[p].balls[k].colorID;
            if (c < 0 || c >= instantiateTube || ++colorsCheck[c] == 5) {
                Log::Info("loi level");
                return false;
            }
        }
    }
    return true;
}

bool LevelGenerator::save(int level) {
    const std::string name = Extension::ConvertToStt(level, 4);
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
        std::filesystem::create_directories(path, ec);
        if (ec) {
            error_ = "cannot create folder " + path + ": " + ec.message();
            Log::Error(error_);
            return false;
        }
    }
    const std::string file = path + "/" + name + ".txt";
    if (!LevelFile::WriteText(file, getLevelJData(), &error_)) {
        Log::Error(error_);
        return false;
    }
    return true;
}

std::string LevelGenerator::getLevelJData() {
    LevelData level;
    level.tubeCount = instantiateTube;
    level.empty = empty;
    for (int p = 0; p < instantiateTube; ++p) {
        for (int j = 0; j < 4; ++j) {
            BallEditorData& ball = tubes[p].balls[j];
            ball.pos = Vector2Int{p, j};
            level.ballDatas.push_back(ball.GetJData());
        }
    }
    return LevelFile::Write(level);
}

LevelData LevelGenerator::levelData() const {
    LevelData level;
    level.tubeCount = instantiateTube;
    level.empty = empty;
    for (int p = 0; p < instantiateTube; ++p)
        for (int j = 0; j < 4; ++j) level.ballDatas.push_back(BallData{tubes[p].balls[j].colorID, {p, j}});
    return level;
}
