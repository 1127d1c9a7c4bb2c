// The level commands that need only the puzzle: `solve FILE`, `check-levels DIR` and `generate --graded`.
// Each takes the arguments after its mode word and returns the exit code: 0 done, 1 a failure
// (unsolvable level, failed check, unreadable file), 2 bad arguments. The game's `decant` and the small
// `decant-levels` (no SDL) both run them through this door; the data folder comes in as a parameter.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class Difficulty;
class LevelSolver;

class LevelTools {
public:
    // solve FILE
    static int RunSolve(const std::vector<std::string>& args);
    // check-levels DIR [--report OUT] [--jobs J] [--lookahead K] [--weight W] [--no-generated-rules]: the
    // report and the chart go into
    // OUT, or into `dataDir` without it.
    static int RunCheckLevels(const std::vector<std::string>& args, const std::string& dataDir);
    // generate --graded [--out DIR] [--seed S] [--from N --to M] [--jobs J], `args` without --graded;
    // the levels go into DIR, or into `dataDir`/Levels without it.
    static int RunGradedGenerate(const std::vector<std::string>& args, const std::string& dataDir);
    static constexpr const char* kReportFile = "levels_report.csv";
    static constexpr const char* kPlotFile = "levels_plot.svg";

    // The verdict on one level text; `problems` empty means it passes.
    struct LevelCheck {
        int number = 0;
        int tubeCount = 0;
        int empty = 0;
        int optimalPours = -1;  // -1: not solved
        size_t states = 0;
        double deadEnds = -1;    // T, -1: not measured
        double difficulty = -1;  // D, -1: not measured
        double target = -1;      // the curve's target for a generated level, -1: none
        bool onTarget = false;
        std::vector<std::string> problems;
        std::vector<std::string> warnings;
        bool ok() const { return problems.empty(); }
    };
    // Checks one level: exact layout, positions, no water over a free slot, four units per colour,
    // spare tubes empty, not won at the start, solvable; the tutorial's first pour on level 0; and with
    // `generatedRules` the generator's shape (colour ids 0..tube_count-1, every colour tube full,
    // 3 to 12 colour tubes). With `meter` it also measures the difficulty, and with `generatedRules`
    // compares it with the curve's target (a miss is a warning).
    static LevelCheck CheckLevel(const std::string& text, int number, bool generatedRules,
                                 LevelSolver& solver, Difficulty* meter = nullptr);

    // The chart of difficulty (or, unmeasured, optimal pours) against level number, as an SVG document.
    static std::string PlotSvg(const std::vector<LevelCheck>& levels);
};
