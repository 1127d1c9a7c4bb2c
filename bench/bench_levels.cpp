// Level tool speed: solving the whole shipped library on one core, generating the full level range,
// and reading the library's texts. The library folder is $DECANT_ASSETS/Levels, else ../assets/Levels
// beside this binary's folder. Linked with the puzzle alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BenchLibrary.h"
#include "puzzle/LevelCurve.h"
#include "puzzle/LevelFile.h"
#include "puzzle/LevelSolver.h"

namespace fs = std::filesystem;

namespace {

// Every shipped level text, in level order, read once.
const std::vector<std::string>& LibraryTexts() {
    // The first call fills this vector and later calls reuse it. The benchmarks fetch it before
    // their timed loops, so file reading stays out of their figures.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        const fs::path dir = LibraryFolder();
        for (int n = 0;; ++n) {
            std::ifstream in(dir / LevelFile::FileName(n), std::ios::binary);
            // The first number whose file won't open ends the library, so there are no gaps and a
            // text's index is its level number. A missing folder gives an empty vector.
            if (!in) break;
            std::ostringstream s;
            s << in.rdbuf();
            out.push_back(s.str());
        }
        return out;
    }();
    return texts;
}

// The parsed form of those texts in the same order, also built once, so an index here is still the
// level number.
const std::vector<LevelData>& LibraryLevels() {
    static const std::vector<LevelData> levels = [] {
        std::vector<LevelData> out;
        for (const auto& t : LibraryTexts()) out.push_back(*LevelFile::Parse(t, "").level);
        return out;
    }();
    return levels;
}

void BM_SolveLibrary(benchmark::State& state) {
    const auto& levels = LibraryLevels();
    if (levels.empty()) {
        state.SkipWithError(("no levels in " + LibraryFolder().string()).c_str());
        return;
    }
    LevelSolver solver;
    size_t states = 0, pours = 0, unsolved = 0;
    for (auto _ : state) {
        // Cleared on each pass, so the counters give the totals of one pass over the library,
        // however many passes are timed.
        states = pours = unsolved = 0;
        for (const auto& level : levels) {
            const LevelSolver::Result r = solver.Solve(level);
            states += r.states;
            pours += r.moves.size();
            unsolved += !r.solved();
        }
    }
    state.counters["levels"] = static_cast<double>(levels.size());
    state.counters["states"] = static_cast<double>(states);
    state.counters["pours"] = static_cast<double>(pours);
    state.counters["unsolved"] = static_cast<double>(unsolved);
}
// At least two seconds of measuring, so the average doesn't rest on a very short run.
BENCHMARK(BM_SolveLibrary)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The hardest shipped level for the solver, alone.
void BM_SolveHardestLevel(benchmark::State& state) {
    const auto& levels = LibraryLevels();
    if (levels.empty()) {
        state.SkipWithError("no levels");
        return;
    }
    LevelSolver solver;
    // An untimed pass ranks the levels by the states their search visited, not by clock time,
    // which keeps the choice independent of machine load. The comparison is strict, so a tie keeps
    // the lower level: counts of 50, 90, 90 pick index 1.
    size_t hardest = 0, most = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const size_t s = solver.Solve(levels[i]).states;
        if (s > most) most = s, hardest = i;
    }
    for (auto _ : state) benchmark::DoNotOptimize(solver.Solve(levels[hardest]));
    state.counters["level"] = static_cast<double>(hardest);
    state.counters["states"] = static_cast<double>(most);
}
BENCHMARK(BM_SolveHardestLevel)->Unit(benchmark::kMillisecond);

// Levels 2..2020 drawn on the level curve and written to a temporary folder, the work `decant generate`
// does a level a frame; argument 1 with the solver's check, 0 without.
void BM_GenerateFullRange(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "decant_bench_levels";
    fs::create_directories(dir);
    LevelCurve::Options options;
    options.checkSolvable = state.range(0) != 0;
    for (auto _ : state) {
        // A new curve with the same seed restarts the sequence each iteration, and the same file
        // names are overwritten. The timing covers drawing, formatting and writing to disk.
        LevelCurve curve(options);
        curve.Begin(2021);
        for (int level = 2; level <= 2020; ++level) {
            const std::string file = (dir / LevelFile::FileName(level)).string();
            std::string error;
            if (!LevelFile::WriteText(file, LevelFile::Write(curve.Next().level), &error)) {
                state.SkipWithError(error.c_str());
                break;
            }
        }
    }
    // Removed after the loop, so the clean-up isn't timed.
    fs::remove_all(dir);
    // Both ends of the range count: 2020 - 2 + 1 = 2019.
    state.counters["levels"] = 2019;
}
BENCHMARK(BM_GenerateFullRange)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ParseLibrary(benchmark::State& state) {
    const auto& texts = LibraryTexts();
    size_t bytes = 0;
    for (const auto& t : texts) bytes += t.size();
    for (auto _ : state)
        for (const auto& t : texts) benchmark::DoNotOptimize(LevelFile::Parse(t, "bench"));
    // The size of one pass times the number of passes, from which the library reports bytes per
    // second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["levels"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_ParseLibrary)->Unit(benchmark::kMillisecond);

// Formatting alone: the result is discarded and no path is involved, unlike in the generating
// benchmark, which also stores each level.
void BM_WriteLibrary(benchmark::State& state) {
    const auto& levels = LibraryLevels();
    for (auto _ : state)
        for (const auto& l : levels) benchmark::DoNotOptimize(LevelFile::Write(l));
    state.counters["levels"] = static_cast<double>(levels.size());
}
BENCHMARK(BM_WriteLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
