// decant-levels: the level commands that need only the puzzle (solve, check-levels, generate --graded),
// without SDL or the rest of the game; the same code, options, output and exit codes as `decant MODE`.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "leveltools/CommandArgs.h"
#include "leveltools/LevelTools.h"

namespace {

const char* const kUsage =
    "usage: decant-levels [--data-dir DIR] [--seed S] MODE ...\n"
    "\n"
    "modes (as `decant MODE`, without the game):\n"
    "  solve FILE                 print the fewest pours that win a level file\n"
    "  check-levels DIR [--report OUT] [--jobs J] [--lookahead K] [--weight W] [--no-generated-rules]\n"
    "                             check every level file in a folder (layout, colours, solvable);\n"
    "                             the report and chart go into OUT or the data folder\n"
    "  generate --graded [--out DIR] [--from N --to M] [--jobs J]\n"
    "                             write graded levels (default: levels 2..2020 into DATA/Levels)\n"
    "\n"
    "options:\n"
    "  --data-dir DIR             tool output goes into DIR (default: the game's data folder)\n"
    "  --seed N                   the generator's seed (repeatable runs)\n"
    "  --help, --version\n";

int BadArguments(const std::string& why) {
    std::fprintf(stderr, "decant-levels: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// The game's own data folder on this desktop (where SDL keeps it: $XDG_DATA_HOME or ~/.local/share, then
// the maker and the game), so both binaries read and write the same files; else the working folder.
std::string DefaultDataFolder() {
    namespace fs = std::filesystem;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    fs::path base;
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (home && home[0] == '/')
        base = fs::path(home) / ".local" / "share";
    else
        return ".";
    return (base / "Tovrin" / "Decant").string();
}

// Creates the folder and makes it absolute, as the game does with its data folder.
std::optional<std::string> ReadyDataFolder(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    return fs::absolute(dir, ec).lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    std::string dataDir;
    std::optional<std::string> seed;
    const std::vector<std::string> a(argv + 1, argv + argc);
    // Global options may stand anywhere, as on the game's command line.
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& w = a[i];
        if (w == "--help" || w == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (w == "--version") {
            std::printf("decant-levels %s\n", DECANT_VERSION);
            return 0;
        } else if (w == "--data-dir") {
            if (i + 1 >= a.size() || a[i + 1].empty()) return BadArguments("--data-dir needs a folder");
            dataDir = a[++i];
        } else if (w == "--seed") {
            unsigned long long n = 0;
            if (i + 1 >= a.size() || !CommandArgs::ParseNumber(a[i + 1], n))
                return BadArguments("--seed needs a non-negative whole number");
            seed = a[++i];
        } else {
            words.push_back(w);
        }
    }
    if (words.empty()) return BadArguments("name a mode");
    const std::string mode = words[0];
    std::vector<std::string> args(words.begin() + 1, words.end());

    if (mode == "solve") return LevelTools::RunSolve(args);
    const bool generate = mode == "generate";
    if (mode != "check-levels" && !generate) return BadArguments("unknown mode " + mode);
    std::vector<std::string> rest;
    bool graded = false;
    for (const auto& w : args) {
        if (w == "--graded")
            graded = true;
        else
            rest.push_back(w);
    }
    if (generate && !graded)
        return BadArguments(
            "generate needs --graded here; the plain generator runs in the game (decant generate)");
    if (dataDir.empty()) dataDir = DefaultDataFolder();
    const std::optional<std::string> folder = ReadyDataFolder(dataDir);
    if (!folder) {
        std::fprintf(stderr, "decant-levels: cannot use the data folder %s\n", dataDir.c_str());
        return 1;
    }
    if (!generate) return LevelTools::RunCheckLevels(args, *folder);
    if (seed) {
        rest.push_back("--seed");
        rest.push_back(*seed);
    }
    return LevelTools::RunGradedGenerate(rest, *folder);
}
