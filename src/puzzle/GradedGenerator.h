// The generator of the shipped library: for each level it deals random boards (four units of every
// colour in full tubes, two empty tubes, no tube complete at the start), proves each solvable, measures
// its difficulty and keeps the first on the curve's target. Every level has a random stream of its own,
// seeded from the library seed and the level number, so any level can be made again alone and levels
// made in parallel come out the same whatever the number of workers.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "puzzle/Difficulty.h"
#include "puzzle/LevelData.h"
#include "puzzle/LevelSolver.h"

class GradedGenerator {
public:
    struct Options {
        uint64_t seed = 2021;
        int firstLevel = 2;
        int lastLevel = 2020;
        int empty = 2;
        // Candidates dealt for one level before the closest one so far is kept.
        int maxCandidates = 600;
        Difficulty::Options difficulty;
    };

    // One level as made, with what the generator measured on it.
    struct Level {
        int number = 0;
        LevelData data;
        int colors = 0;
        int optimalPours = -1;
        double deadEnds = 0;
        double score = 0;
        double target = 0;
        bool onTarget = false;  // within the curve's tolerance
        int candidates = 0;     // boards dealt, including those the pre-screen threw away
        int measured = 0;       // boards whose dead ends were measured
        double seconds = 0;     // time it took to make (wall clock)
    };

    // What each colour count reaches: D of dealt boards at the 10th, 50th and 90th percentile. The
    // generator starts at the count whose middle is nearest the target, so rest levels get smaller
    // boards than the peaks around them.
    struct Reach {
        int colors;
        double low, median, high;
    };
    static const std::vector<Reach>& ReachTable();
    static int ColorsFor(double target);

    GradedGenerator();
    explicit GradedGenerator(const Options& options);

    // Makes level `number` alone with the caller's solver and meter (one each per thread).
    Level Make(int number, LevelSolver& solver, Difficulty& meter) const;
    // Makes firstLevel..lastLevel on `workers` threads (0: every core). `progress(done)` is called on the
    // calling thread as levels finish.
    std::vector<Level> MakeAll(int workers, const std::function<void(int done)>& progress = {}) const;

    static uint64_t LevelSeed(uint64_t librarySeed, int number);
    const Options& options() const { return options_; }

private:
    Options options_;
};
