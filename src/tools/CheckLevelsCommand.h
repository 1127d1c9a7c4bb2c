// `decant check-levels DIR`: every level file checked (layout, rules, solvable, the tutorial's first
// pour, the generator's shape), its difficulty measured against the curve, a CSV report and a chart.
#pragma once
#include <string>
#include <vector>

#include "puzzle/LevelSolver.h"
#include "tools/LevelCommands.h"

class CheckLevelsCommand {
public:
    static int Run(const std::vector<std::string>& args, const std::string& dataDir);
    static LevelCommands::LevelCheck Check(const std::string& text, int number, bool generatedRules,
                                           LevelSolver& solver, Difficulty* meter);

private:
    static void Measure(LevelCommands::LevelCheck& check, const LevelSolver::Board& board, Difficulty& meter,
                        bool generatedRules);
};
