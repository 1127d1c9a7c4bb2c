// The level commands' one door: each mode word goes to the command that serves it.
#include "tools/LevelCommands.h"

#include "tools/CheckLevelsCommand.h"
#include "tools/GenerateCommand.h"
#include "tools/LevelPlotSvg.h"
#include "tools/SolveCommand.h"

static_assert(LevelCommands::kGeneratorScene == GenerateCommand::kGeneratorScene);

int LevelCommands::RunGenerate(const std::vector<std::string>& args, const std::string& dataDir) {
    return GenerateCommand::Run(args, dataDir);
}

int LevelCommands::RunSolve(const std::vector<std::string>& args) {
    return SolveCommand::Run(args);
}

int LevelCommands::RunCheckLevels(const std::vector<std::string>& args, const std::string& dataDir) {
    return CheckLevelsCommand::Run(args, dataDir);
}

LevelCommands::LevelCheck LevelCommands::CheckLevel(const std::string& text, int number, bool generatedRules,
                                                    LevelSolver& solver, Difficulty* meter) {
    return CheckLevelsCommand::Check(text, number, generatedRules, solver, meter);
}

std::string LevelCommands::PlotSvg(const std::vector<LevelCheck>& levels) {
    return LevelPlotSvg::Write(levels);
}
