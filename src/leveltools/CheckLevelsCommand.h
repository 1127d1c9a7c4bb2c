// `decant check-levels DIR`: every level file checked (layout, rules, solvable, the tutorial's first
// pour, the generator's shape), its difficulty measured against the curve, a CSV report and a chart.
#pragma once
#include <string>
#include <vector>

#include "leveltools/LevelTools.h"
#include "puzzle/LevelSolver.h"

class CheckLevelsCommand {
public:
    static int Run(const std::vector<std::string>& args, const std::string& dataDir);
    static LevelTools::LevelCheck Check(const std::string& text, int number, bool generatedRules,
                                        LevelSolver& solver, Difficulty* meter);

private:
    static void Measure(LevelTools::LevelCheck& check, const LevelSolver::Board& board, Difficulty& meter,
                        bool generatedRules);
};
