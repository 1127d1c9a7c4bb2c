// The level tools of the game's command line: `decant generate [--graded]`, `decant solve FILE` and
// `decant check-levels DIR`. The puzzle-only ones come from LevelTools (leveltools/, shared with the
// SDL-free `decant-levels`); this adds the plain generator, which runs as a component in its own scene.
#pragma once
#include <string>
#include <vector>

#include "leveltools/LevelTools.h"

class LevelCommands : public LevelTools {
public:
    // `decant generate` runs the generator as the one component of this scene.
    static constexpr int kGeneratorScene = 20;

    // decant generate [--graded] [--out DIR] [--seed S] [--from N --to M] [--jobs J]
    static int RunGenerate(const std::vector<std::string>& args, const std::string& dataDir);
};
