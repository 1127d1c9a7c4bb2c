// The level generator's core: from a seed and start values to one level after another along the
// difficulty curve (3 to 12 colour tubes in stages, deviating levels, a falling same-colour threshold),
// each mixed from the solved position by colour swaps. No files and no frames: the LevelGenerator
// component drives it a level a frame and writes what it makes; the daily puzzle and the tools ask it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "puzzle/LevelData.h"
#include "puzzle/LevelSolver.h"
#include "puzzle/Rng.h"
#include "puzzle/TubeEditorData.h"

class LevelCurve {
public:
    // Start values; the defaults are the game's own.
    struct Options {
        float maxSameColorRatio = 30;
        int tubeCount = 3;
        int empty = 2;
        bool checkSolvable = true;  // draw a level again when the solver proves it unsolvable
    };
    // One level of the curve, with what it took to draw it.
    struct Drawn {
        LevelData level;
        int redraws = 0;              // times it was drawn again because it could not be won
        std::string gaveUp;           // the solver's reason when it gave up on the level (kept as drawn)
        bool keptUnsolvable = false;  // still unsolvable after the most redraws (kept as drawn)
    };
    // How often a level may be drawn again before the curve keeps what it has.
    static constexpr int kMaxRedraws = 1000;

    LevelCurve();
    explicit LevelCurve(const Options& options);

    // Starts the curve again from its first level, with its random stream seeded by `seed`.
    void Begin(uint64_t seed);
    // The next level of the curve. The same seed and options give the same levels, level by level.
    Drawn Next();
    // The level last made.
    LevelData levelData() const;
    // Every colour of the level last made used at most four times, and only the level's own colours.
    bool ColorCountOk();
    const Options& options() const { return options_; }

    // Levels `count` of the curve from `seed`, as the generator writes them.
    static std::vector<LevelData> Generate(uint64_t seed, int count, const Options& options);

private:
    friend struct LevelGeneratorProbe;  // tests reach the adjacency passes through this

    int R(int a, int b) { return rng_.Range(a, b); }
    float U() { return rng_.Range(0.f, 100.f); }
    static int StageSpan(int t);

    void chooseSize();
    void mixLevel();
    void createFinishedData();
    void getBallB();
    void checkSameColor1();
    void checkSameColor2();

    // The curve's working state, named as the tool always named it.
    float maxSameColorRatio = 30;
    int tubeCount = 3;
    int empty = 2;
    std::vector<TubeEditorData> tubes;
    int changeTube = 0;
    int increase = 0;
    int reduce = 0;
    int reduceTime = 0;
    int increaseAmount = 0;
    int reduceAmount = 0;
    int instantiateTube = 0;
    float sameColorRatio = 0;
    float sameColorRatioReduce = 0;
    int lastColor = 0;
    std::vector<int> colorsCheck;
    std::vector<int> colorInTube;
    TubeEditorData* tubeA = nullptr;
    TubeEditorData* tubeB = nullptr;
    BallEditorData* ballA = nullptr;
    BallEditorData* ballB = nullptr;
    int colorA = 0;
    int colorB = 0;

    Options options_;
    Rng rng_;
    LevelSolver solver_;
};
