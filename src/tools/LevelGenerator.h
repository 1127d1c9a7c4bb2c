// Developer tool that writes random levels 2..2020 as level files, one per Step, along the difficulty
// curve of LevelCurve (the generator's core, in the puzzle); this component drives it a level a frame,
// writes the files and says what happened. One level proven unsolvable is drawn again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "puzzle/LevelCurve.h"
#include "puzzle/LevelData.h"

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

    // Starts a run writing into folder `path` with its own random stream seeded by `seed`.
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
    LevelData levelData() const { return curve_.levelData(); }

private:
    Routine generating();
    static LevelCurve::Options CurveOptions(const Options& options);
    bool save(int level, const LevelData& data);

    std::string path;
    Options options_;
    LevelCurve curve_;
    int i_ = 0;
    int written_ = 0;
    bool running_ = false;
    bool finished_ = false;
    std::vector<int> redrawn_;
    std::string error_;
};
