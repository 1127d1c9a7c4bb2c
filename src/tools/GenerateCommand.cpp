// `decant generate`: arguments, the generator's scene driven frame by frame with a progress bar, and the
// summary of what was written and drawn again.
#include "tools/GenerateCommand.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

#include "core/Extension.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "leveltools/CommandArgs.h"
#include "leveltools/GradedGenerateCommand.h"
#include "tools/LevelGenerator.h"

// Turns the arguments into a seed, an output directory and a level range, then either hands the
// run to the graded generator or steps a one-component scene until that component stops running.
// The arguments are checked before the world is reset, so a bad one ends the random run before it
// starts. Results are copied out before the scene is torn down, and the failure message and the
// summary are built from those copies. Both generators share one usage text.
const char* GenerateCommand::Usage() {
    return GradedGenerateCommand::Usage();
}

int GenerateCommand::Run(const std::vector<std::string>& args, const std::string& dataDir) {
    // Looked for in the whole list first, so the flag works at any position. It is removed before
    // the hand-over, and the options left, --jobs among them, are judged there instead of by the
    // loop below.
    if (std::find(args.begin(), args.end(), "--graded") != args.end()) {
        std::vector<std::string> rest;
        for (const auto& a : args)
            if (a != "--graded") rest.push_back(a);
        return GradedGenerateCommand::Run(rest, dataDir);
    }
    std::string out = dataDir + "/Levels";
    uint64_t seed = 0;
    bool seeded = false;
    LevelGenerator::Options options;
    bool hasFrom = false, hasTo = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (CommandArgs::IsHelp(a)) {
            std::fputs(Usage(), stdout);
            return 0;
        }
        const bool takesValue = a == "--out" || a == "--seed" || a == "--from" || a == "--to";
        if (a == "--jobs")
            return CommandArgs::BadArgs(
                "generate: --jobs goes with --graded (the random generator runs on one thread)",
                Usage());
        if (!takesValue) return CommandArgs::BadArgs("generate: unknown argument " + a, Usage());
        if (i + 1 >= args.size())
            return CommandArgs::BadArgs("generate: " + a + " needs a value", Usage());
        // Steps past the value so the loop's own increment lands on the next option; the check
        // above guarantees there is one. A repeated option keeps its last value.
        const std::string& v = args[++i];
        if (a == "--out") {
            out = v;
        } else if (a == "--seed") {
            if (!CommandArgs::ParseNumber(v, seed))
                return CommandArgs::BadArgs("generate: --seed wants a whole number, not " + v, Usage());
            seeded = true;
        } else {
            int n = 0;
            if (!CommandArgs::ParseNumber(v, n) || n < 0)
                return CommandArgs::BadArgs("generate: " + a + " wants a level number (0 or more), not " + v,
                                            Usage());
            (a == "--from" ? options.firstLevel : options.lastLevel) = n;
            (a == "--from" ? hasFrom : hasTo) = true;
        }
    }
    // Giving neither keeps the default range of the options. One alone is refused, since the other
    // end would silently come from that default.
    if (hasFrom != hasTo) return CommandArgs::BadArgs("generate: give --from and --to together", Usage());
    if (options.firstLevel > options.lastLevel)
        return CommandArgs::BadArgs("generate: --from must not be above --to", Usage());
    // Two draws fill the upper and lower 32 bits. The summary prints the seed, so a drawn one can
    // be given back through --seed.
    if (!seeded) seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();

    // The generator runs as the component of its own scene, one level a frame, on the fixed clock with
    // no frame pacing.
    World& world = World::Get();
    world.Reset();
    Time::fixedClock = true;
    LevelGenerator* component = nullptr;
    SceneManager::Register(kGeneratorScene, "generator", [&] {
        component = GameObject::Create("LevelGenerator")->AddComponent<LevelGenerator>(options);
        component->Begin(out, seed);
    });
    SceneManager::LoadScene(kGeneratorScene);
    // Still null unless loading the scene has already run the callback above, which is what
    // creates the component and begins its run.
    if (!component) {
        std::fprintf(stderr, "generate: the generator scene did not come up\n");
        return 1;
    }
    LevelGenerator& generator = *component;
    const int total = generator.levelsTotal();
    // Info lines would break the progress bar; the redrawn levels are listed afterwards instead.
    Log::SetQuiet(true);
    int shown = -1;
    auto bar = [&](int done) { CommandArgs::ProgressBar(done, total); };
    bar(0);
    while (generator.running()) {
        world.Step();
        const int done = generator.levelsWritten();
        // Redraws only when the whole percentage changes: of 300 levels, 1 and 2 written both give
        // 0, and 3 gives 1. Starting from -1 makes the first step draw too.
        if (done * 100 / total != shown || done == total) {
            shown = done * 100 / total;
            bar(done);
        }
    }
    std::fputc('\n', stderr);
    Log::SetQuiet(false);
    // Everything needed later is taken by value here, because the reference must not be used after
    // the reset below.
    const bool finished = generator.finished();
    const int written = generator.levelsWritten(), next = generator.nextLevel();
    const std::string error = generator.error();
    const std::vector<int> redrawnLevels = generator.redrawnLevels();
    world.Reset();  // the generator's scene ends with the run

    if (!finished) {
        const std::string why = error.empty() ? "the colour count check failed (\"loi level\")" : error;
        std::fprintf(stderr, "generate: stopped at level %s after %d files: %s\n",
                     Extension::ConvertToStt(next, 4).c_str(), written, why.c_str());
        return 1;
    }
    const auto& redrawn = redrawnLevels;
    if (!redrawn.empty()) {
        // The set sorts the levels and drops repeats, while the count keeps every draw: redraws of
        // 12, 7 and 12 list levels 7 and 12 with 3 draws.
        std::set<int> unique(redrawn.begin(), redrawn.end());
        std::string list;
        for (int n : unique) list += (list.empty() ? "" : ", ") + Extension::ConvertToStt(n, 4);
        std::printf("drawn again as unsolvable: %s (%zu draws)\n", list.c_str(), redrawn.size());
    }
    std::printf("wrote %d level files (%s..%s) to %s, seed %llu\n", written,
                Extension::ConvertToStt(options.firstLevel, 4).c_str(),
                Extension::ConvertToStt(options.lastLevel, 4).c_str(), out.c_str(),
                static_cast<unsigned long long>(seed));
    return 0;
}
