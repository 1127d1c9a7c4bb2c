// The level tools on the command line: `decant generate`, `decant solve FILE` and
// `decant check-levels DIR`. Each takes the arguments after its mode word and returns the exit code:
// 0 done, 1 a failure (unsolvable level, failed check, unreadable file), 2 bad arguments.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class LevelSolver;

class LevelCommands {
public:
    // `decant generate` runs the generator as the one component of this scene.
    static constexpr int kGeneratorScene = 20;

    // decant generate [--out DIR] [--seed S] [--from N --to M]
    static int RunGenerate(const std::vector<std::string>& args, const std::string& dataDir);
    // decant solve FILE
    static int RunSolve(const std::vector<std::string>& args);
    // decant check-levels DIR [--report OUT] [--no-generated-rules]: the report and the chart go into
    // OUT, or into `dataDir` without it.
    static int RunCheckLevels(const std::vector<std::string>& args, const std::string& dataDir);
    static constexpr const char* kReportFile = "levels_report.csv";
    static constexpr const char* kPlotFile = "levels_plot.svg";

    // The verdict on one level text; `problems` empty means it passes.
    struct LevelCheck {
        int number = 0;
        int tubeCount = 0;
        int empty = 0;
        int optimalPours = -1;  // -1: not solved
        size_t states = 0;
        std::vector<std::string> problems;
        std::vector<std::string> warnings;
        bool ok() const { return problems.empty(); }
    };
    // Checks one level: exact layout, positions, no water over a free slot, four units per colour,
    // spare tubes empty, not won at the start, solvable; the tutorial's first pour on level 0; and with
    // `generatedRules` the generator's shape (colour ids 0..tube_count-1, every colour tube full,
    // 3 to 12 colour tubes).
    static LevelCheck CheckLevel(const std::string& text, int number, bool generatedRules,
                                 LevelSolver& solver);

    // The chart of optimal pours against level number, as a standalone SVG document.
    static std::string PlotSvg(const std::vector<LevelCheck>& levels);
};
