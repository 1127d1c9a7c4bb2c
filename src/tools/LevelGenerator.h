// Developer tool that writes random levels 2..2020 as level files, one per Step, along the difficulty
// curve (3 to 12 colour tubes in stages, deviating levels, a falling same-colour threshold).
// The solver checks every level before it is written; one proven unsolvable is drawn again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "puzzle/LevelData.h"
#include "puzzle/LevelSolver.h"
#include "puzzle/Rng.h"
#include "tools/TubeEditorData.h"

class LevelGenerator : public Component {
public:
    // Start values and level range; the defaults are the game's own.
    struct Options {
        float maxSameColorRatio = 30;
        int tubeCount = 3;
        int empty = 2;
        int firstLevel = 2;
        int lastLevel = 2020;
        bool checkSolvable = true;  // draw a level again when the solver proves it unsolvable
    };

    LevelGenerator();
    explicit LevelGenerator(const Options& options);

    // Starts a run writing into folder `path` with its own random stream seeded by `seed`; with an empty
    // `path` nothing is written and each level is only kept until the next Step (levelData()).
    void Begin(const std::string& path, uint64_t seed);
    // As a scene component: unless Begin was called first, writes into the data folder's "/Levels"
    // with `seed`, one level a frame.
    void Start() override;
    uint64_t seed = 0;
    // Generates and writes the next level. True when a level was written; false when the run is
    // finished, was stopped (count check or a file that cannot be written) or never began.
    bool Step();
    void Stop() { running_ = false; }

    bool running() const { return running_; }
    bool finished() const { return finished_; }
    int nextLevel() const { return options_.firstLevel + i_; }
    int levelsWritten() const { return written_; }
    int levelsTotal() const { return options_.lastLevel - options_.firstLevel + 1; }
    // Numbers of the levels that were drawn again because they could not be won, in order.
    const std::vector<int>& redrawnLevels() const { return redrawn_; }
    const std::string& error() const { return error_; }
    const std::string& outputPath() const { return path; }
    const Options& options() const { return options_; }
    // The record of the level last generated.
    LevelData levelData() const;

private:
    Routine generating();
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
    bool checkColorCount();
    bool save(int level);
    std::string getLevelJData();

    // The generator's working state, named as the tool always named it.
    float maxSameColorRatio = 30;
    int tubeCount = 3;
    int empty = 2;
    std::vector<TubeEditorData> tubes;
    std::string path;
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
    int i_ = 0;
    int written_ = 0;
    bool running_ = false;
    bool finished_ = false;
    std::vector<int> redrawn_;
    std::string error_;
};
