// `decant generate --graded`: arguments, the pool's progress bar, writing the levels and the summary.
#include "leveltools/GradedGenerateCommand.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "leveltools/CommandArgs.h"
#include "puzzle/DifficultyCurve.h"
#include "puzzle/GradedGenerator.h"
#include "puzzle/LevelFile.h"

namespace {

// Parses the options of a graded run, has GradedGenerator make the whole range of levels in
// memory, then writes them out and prints how near they came to their targets. Bad arguments
// return 2 before a folder or file is touched; a folder, board or write failure returns 1.
// Progress and errors go to stderr, while the help text and the summary go to stdout. The usage
// text is also handed out through Usage.
const char* const kGenerateUsage =
    "usage: decant generate [--graded] [--out DIR] [--seed S] [--from N --to M] [--jobs J]\n"
    "  Writes random levels N..M (default 2..2020) as NNNN.txt into DIR (default: the data folder's\n"
    "  Levels folder), replacing files of the same names. Every level is checked by the solver and\n"
    "  drawn again when it cannot be won. Without --seed a random seed is used and printed.\n"
    "  --graded: the graded generator of the shipped library instead; each level aims at the\n"
    "  difficulty curve's target and is made from the seed and its own number alone, on J worker\n"
    "  threads (default: every core); the output does not depend on J.\n";

}  // namespace

const char* GradedGenerateCommand::Usage() {
    return kGenerateUsage;
}

int GradedGenerateCommand::Run(const std::vector<std::string>& args, const std::string& dataDir) {
    const char* usage = Usage();
    std::string out = dataDir + "/Levels";
    GradedGenerator::Options options;
    bool seeded = false, hasFrom = false, hasTo = false;
    int jobs = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help is recognised only where an option name is expected; after an option such as --out
        // the same word is consumed as its value.
        if (CommandArgs::IsHelp(a)) {
            std::fputs(usage, stdout);
            return 0;
        }
        const bool takesValue =
            a == "--out" || a == "--seed" || a == "--from" || a == "--to" || a == "--jobs";
        if (!takesValue) return CommandArgs::BadArgs("generate: unknown argument " + a, usage);
        if (i + 1 >= args.size()) return CommandArgs::BadArgs("generate: " + a + " needs a value", usage);
        // Stepping i here consumes the value, so the loop's own increment lands on the next
        // option.
        const std::string& v = args[++i];
        if (a == "--out") {
            out = v;
        } else if (a == "--seed") {
            if (!CommandArgs::ParseNumber(v, options.seed))
                return CommandArgs::BadArgs("generate: --seed wants a whole number, not " + v, usage);
            seeded = true;
        } else if (a == "--jobs") {
            if (!CommandArgs::ParseNumber(v, jobs) || jobs < 1 || jobs > 1024)
                return CommandArgs::BadArgs(
                    "generate: --jobs wants a number of threads (1 to 1024), not " + v, usage);
        } else {
            // Both range ends share this branch; the two conditional assignments below pick the
            // field and the matching flag by the option's name.
            int n = 0;
            if (!CommandArgs::ParseNumber(v, n) || n < 0)
                return CommandArgs::BadArgs("generate: " + a + " wants a level number (0 or more), not " + v,
                                            usage);
            (a == "--from" ? options.firstLevel : options.lastLevel) = n;
            (a == "--from" ? hasFrom : hasTo) = true;
        }
    }
    // One end alone would be combined with the default of the other, giving a range the user never
    // asked for.
    if (hasFrom != hasTo) return CommandArgs::BadArgs("generate: give --from and --to together", usage);
    if (options.firstLevel > options.lastLevel)
        return CommandArgs::BadArgs("generate: --from must not be above --to", usage);
    // Two 32-bit draws fill the upper and lower halves of the seed. The cast has to come before
    // the shift, since shifting a 32-bit value by 32 is undefined. The summary prints the seed so
    // that the run can be repeated.
    if (!seeded)
        options.seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();

    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // The test is whether a folder exists now, not whether one was created: an existing folder is
    // fine, and a path occupied by a plain file is caught here.
    if (!std::filesystem::is_directory(out, ec)) {
        std::fprintf(stderr, "generate: cannot create folder %s\n", out.c_str());
        return 1;
    }

    const GradedGenerator generator(options);
    // Both ends are included: 2 to 2020 makes 2019 levels.
    const int total = options.lastLevel - options.firstLevel + 1;
    // jobs stays 0 when --jobs was not given. hardware_concurrency may return 0 when the count is
    // unknown, hence the floor of one worker.
    const int workers = jobs > 0 ? jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const auto began = std::chrono::steady_clock::now();
    CommandArgs::ProgressBar(0, total);
    const std::vector<GradedGenerator::Level> levels =
        generator.MakeAll(workers, [&](int done) { CommandArgs::ProgressBar(done, total); });
    // The bar redraws itself with a carriage return and leaves the cursor on its line; this ends
    // that line before other messages follow.
    std::fputc('\n', stderr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    int onTarget = 0, written = 0;
    long long dealt = 0, measured = 0;
    std::string off;
    for (const auto& level : levels) {
        const std::string name = LevelFile::ConvertToStt(level.number, 4);
        // A negative pour count marks a level for which no board was found. Stopping here leaves
        // the files of earlier levels in place, as they were written in previous rounds of this
        // loop.
        if (level.optimalPours < 0) {
            std::fprintf(stderr, "generate: no solvable board found for level %s\n", name.c_str());
            return 1;
        }
        std::string error;
        if (!LevelFile::WriteFile(out + "/" + name + ".txt", level.data, &error)) {
            std::fprintf(stderr, "generate: %s\n", error.c_str());
            return 1;
        }
        ++written;
        dealt += level.candidates;
        measured += level.measured;
        if (level.onTarget) {
            ++onTarget;
        } else {
            // Off-target levels are still written and counted; they are also gathered into one
            // comma-separated list for the last line of the summary.
            char line[96];
            std::snprintf(line, sizeof line, "%s%s (D %.1f, target %.1f)", off.empty() ? "" : ", ",
                          name.c_str(), level.score, level.target);
            off += line;
        }
    }
    // The cast makes the argument match %llu on platforms where uint64_t is a different type.
    std::printf("wrote %d level files (%s..%s) to %s, seed %llu\n", written,
                LevelFile::ConvertToStt(options.firstLevel, 4).c_str(),
                LevelFile::ConvertToStt(options.lastLevel, 4).c_str(), out.c_str(),
                static_cast<unsigned long long>(options.seed));
    std::printf(
        "graded: %d of %d on target (within %.0f%%), %lld boards dealt, %lld measured, %.2f s on %d "
        "workers\n",
        onTarget, written, DifficultyCurve::kTolerance * 100, dealt, measured, seconds, workers);
    if (!off.empty()) std::printf("off target, the closest board kept: %s\n", off.c_str());
    return 0;
}
