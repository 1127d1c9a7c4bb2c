// The level generator component: drives the puzzle's level curve a level a frame, writes each level
// file and logs what the curve had to do (redraws, a solver that gave up, a failed count check).
#include "tools/LevelGenerator.h"

#include <filesystem>

#include "core/Extension.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "puzzle/LevelFile.h"

// Writes a range of random levels, one file per Step, and stops at the first failure. Begin resets
// the run and must come before Step, which otherwise returns false; Start calls it when no run is
// set up, then a routine calls Step once a frame until it returns false. The curve receives the
// settings but no level numbers, so the range decides only how many levels are drawn and how their
// files are named.
LevelGenerator::LevelGenerator() : LevelGenerator(Options{}) {}
LevelGenerator::LevelGenerator(const Options& options) : options_(options), curve_(CurveOptions(options)) {}

LevelCurve::Options LevelGenerator::CurveOptions(const Options& options) {
    LevelCurve::Options curve;
    curve.maxSameColorRatio = options.maxSameColorRatio;
    curve.tubeCount = options.tubeCount;
    curve.empty = options.empty;
    curve.checkSolvable = options.checkSolvable;
    return curve;
}

void LevelGenerator::Start() {
    // Begin leaves either running_ or finished_ set, so a run begun earlier keeps its folder and
    // seed.
    if (!running_ && !finished_) Begin(Platform::DataPath() + "/Levels", seed);
    StartCoroutine(generating());
}

Routine LevelGenerator::generating() {
    while (Step()) co_await NextFrame();
}

void LevelGenerator::Begin(const std::string& outputPath, uint64_t seed) {
    curve_.Begin(seed);
    path = outputPath;
    i_ = 0;
    written_ = 0;
    redrawn_.clear();
    error_.clear();
    finished_ = options_.lastLevel < options_.firstLevel;
    running_ = !finished_;
}

bool LevelGenerator::Step() {
    if (!running_) return false;
    const int level = options_.firstLevel + i_;

    const LevelCurve::Drawn drawn = curve_.Next();
    for (int k = 0; k < drawn.redraws; ++k) {
        Log::Info("level " + std::to_string(level) + " unsolvable, drawn again");
        // One entry per redraw: a level drawn again twice is listed twice.
        redrawn_.push_back(level);
    }
    if (!drawn.gaveUp.empty())
        Log::Warning("level " + std::to_string(level) + ": solver gave up (" + drawn.gaveUp + "), kept");
    if (drawn.keptUnsolvable)
        Log::Warning("level " + std::to_string(level) + " still unsolvable after " +
                     std::to_string(LevelCurve::kMaxRedraws) + " draws, kept");

    if (!save(level, drawn.level)) {
        running_ = false;
        return false;
    }
    ++written_;
    // Checked after the save, so the failing level is already on disk and counted, while finished_
    // stays false and error_ empty.
    if (!curve_.ColorCountOk()) {
        Log::Info("loi level");
        running_ = false;
        return false;
    }
    ++i_;
    // With the default range the last level is 2 + 2018 = 2020; that Step still returns true, and
    // the next returns false.
    if (options_.firstLevel + i_ > options_.lastLevel) {
        running_ = false;
        finished_ = true;
    }
    return true;
}

bool LevelGenerator::save(int level, const LevelData& data) {
    const std::string name = Extension::ConvertToStt(level, 4);
    std::error_code ec;
    // Tested for each level, so a folder that disappears during a run is made again.
    if (!std::filesystem::is_directory(path, ec)) {
        std::filesystem::create_directories(path, ec);
        if (ec) {
            error_ = "cannot create folder " + path + ": " + ec.message();
            Log::Error(error_);
            return false;
        }
    }
    const std::string file = path + "/" + name + ".txt";
    if (!LevelFile::WriteText(file, LevelFile::Write(data), &error_)) {
        Log::Error(error_);
        return false;
    }
    return true;
}
