// The game's door to the level commands: generate goes to the scene-driven generator, the rest to
// LevelTools.
#include "tools/LevelCommands.h"

#include "tools/GenerateCommand.h"

static_assert(LevelCommands::kGeneratorScene == GenerateCommand::kGeneratorScene);

int LevelCommands::RunGenerate(const std::vector<std::string>& args, const std::string& dataDir) {
    return GenerateCommand::Run(args, dataDir);
}
