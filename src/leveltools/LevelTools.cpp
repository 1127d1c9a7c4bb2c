// The puzzle-only level commands' one door: each mode goes to the command that serves it.
#include "leveltools/LevelTools.h"

#include "leveltools/CheckLevelsCommand.h"
#include "leveltools/GradedGenerateCommand.h"
#include "leveltools/LevelPlotSvg.h"
#include "leveltools/SolveCommand.h"

// Forwards each call with its arguments unchanged and hands back the result as it is, keeping no
// state of its own. Callers need only LevelTools.h, while the command headers stay in this source.
// The LevelCheck records that CheckLevel returns are the same type PlotSvg draws, so checked
// levels can be charted directly.
int LevelTools::RunSolve(const std::vector<std::string>& args) {
    return SolveCommand::Run(args);
}

int LevelTools::RunCheckLevels(const std::vector<std::string>& args, const std::string& dataDir) {
    return CheckLevelsCommand::Run(args, dataDir);
}

int LevelTools::RunGradedGenerate(const std::vector<std::string>& args, const std::string& dataDir) {
    return GradedGenerateCommand::Run(args, dataDir);
}

LevelTools::LevelCheck LevelTools::CheckLevel(const std::string& text, int number, bool generatedRules,
                                              LevelSolver& solver, Difficulty* meter) {
    return CheckLevelsCommand::Check(text, number, generatedRules, solver, meter);
}

std::string LevelTools::PlotSvg(const std::vector<LevelCheck>& levels) {
    return LevelPlotSvg::Write(levels);
}
