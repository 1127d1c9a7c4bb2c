// Time to a hint and to a dead-end verdict over the positions players meet: every position of a full
// autoplay of the shipped library (the solver's own path, where each hint is asked), and every position
// of a seeded random player on each level (where the dead ends are). Reports the median and the worst
// answer in milliseconds and how many searches gave up. The library is $DECANT_ASSETS/Levels, else
// ../assets/Levels beside this binary's folder; DECANT_BENCH_EVERY=K takes every K-th level only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "levels/LevelFile.h"
#include "play/BoardAdvisor.h"
#include "tools/LevelSolver.h"

namespace fs = std::filesystem;

namespace {

fs::path LibraryFolder() {
    if (const char* env = std::getenv("DECANT_ASSETS"); env && *env) return fs::path(env) / "Levels";
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "assets" / "Levels";
}

std::vector<LevelSolver::Board> LibraryBoards() {
    int every = 1;
    if (const char* env = std::getenv("DECANT_BENCH_EVERY"); env && std::atoi(env) > 0) every = std::atoi(env);
    std::vector<LevelSolver::Board> out;
    const fs::path dir = LibraryFolder();
    for (int n = 0;; n += every) {
        std::ifstream in(dir / LevelFile::FileName(n), std::ios::binary);
        if (!in) break;
        std::ostringstream s;
        s << in.rdbuf();
        const LevelParseResult parsed = LevelFile::Parse(s.str(), "");
        LevelSolver::Board board;
        if (parsed && LevelSolver::BoardFromLevel(*parsed.level, board)) out.push_back(std::move(board));
    }
    return out;
}

struct Timings {
    std::vector<double> ms;
    size_t gaveUp = 0, deadEnds = 0;
    void Add(const BoardAdvisor::Advice& a) {
        ms.push_back(a.milliseconds);
        gaveUp += a.kind == BoardAdvisor::Kind::Unknown;
        deadEnds += a.kind == BoardAdvisor::Kind::DeadEnd;
    }
    void Report(benchmark::State& state) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        state.counters["positions"] = static_cast<double>(ms.size());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
        state.counters["worst_ms"] = ms.back();
        state.counters["gave_up"] = static_cast<double>(gaveUp);
        state.counters["dead_ends"] = static_cast<double>(deadEnds);
    }
};

// Hints along a full autoplay: the advice for every position on each level's optimal path.
void BM_HintAlongAutoplay(benchmark::State& state) {
    const auto boards = LibraryBoards();
    if (boards.empty()) {
        state.SkipWithError(("no levels in " + LibraryFolder().string()).c_str());
        return;
    }
    LevelSolver solver(BoardAdvisor::kMaxStates);
    Timings t;
    for (auto _ : state) {
        for (LevelSolver::Board board : boards) {
            for (int guard = 0; guard < 200; ++guard) {
                const BoardAdvisor::Advice a = BoardAdvisor::Work(solver, board, false);
                if (a.kind == BoardAdvisor::Kind::Won) break;
                t.Add(a);
                if (!a.firstPour) break;
                LevelSolver::Apply(board, *a.firstPour);
            }
        }
    }
    t.Report(state);
}
BENCHMARK(BM_HintAlongAutoplay)->Iterations(1)->Unit(benchmark::kSecond);

// Verdicts after every pour of a player who pours at random (extra tube not yet added, so a dead end is
// also tried with one more tube), until the board is won, stuck for good, or 60 pours were made.
void BM_VerdictAfterRandomPours(benchmark::State& state) {
    const auto boards = LibraryBoards();
    if (boards.empty()) {
        state.SkipWithError("no levels");
        return;
    }
    LevelSolver solver(BoardAdvisor::kMaxStates);
    std::mt19937 random(2021);
    Timings t;
    for (auto _ : state) {
        for (LevelSolver::Board board : boards) {
            for (int pour = 0; pour < 60; ++pour) {
                std::vector<LevelSolver::Move> legal;
                const int n = static_cast<int>(board.size());
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        LevelSolver::Board probe = board;
                        if (i != j && LevelSolver::Apply(probe, {i, j}) > 0) legal.push_back({i, j});
                    }
                if (legal.empty()) break;
                LevelSolver::Apply(board, legal[random() % legal.size()]);
                const BoardAdvisor::Advice a = BoardAdvisor::Work(solver, board, true);
                if (a.kind == BoardAdvisor::Kind::Won) break;
                t.Add(a);
                if (a.kind == BoardAdvisor::Kind::DeadEnd && !a.extraTubeHelps) break;
            }
        }
    }
    t.Report(state);
}
BENCHMARK(BM_VerdictAfterRandomPours)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
