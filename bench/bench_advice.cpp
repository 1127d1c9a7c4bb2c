// Time to a hint and to a dead-end verdict over the positions players meet: every position of a full
// autoplay of the shipped library (the solver's own path, where each hint is asked), and every position
// of a seeded random player on each level up to its first dead end, where the extra tube is tried too.
// Reports the median, 99th percentile and worst answer in milliseconds and how many searches gave up. The
// library is $DECANT_ASSETS/Levels, else
// ../assets/Levels beside this binary's folder; DECANT_BENCH_EVERY=K takes every K-th level only, and
// DECANT_BENCH_MAX_STATES=N tries another search limit than the game's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "BenchLibrary.h"
#include "play/BoardAdvisor.h"
#include "puzzle/LevelFile.h"
#include "puzzle/LevelSolver.h"

namespace fs = std::filesystem;

namespace {

std::vector<LevelSolver::Board> LibraryBoards() {
    int every = 1;
    if (const char* env = std::getenv("DECANT_BENCH_EVERY"); env && std::atoi(env) > 0)
        every = std::atoi(env);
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

size_t MaxStates() {
    if (const char* env = std::getenv("DECANT_BENCH_MAX_STATES"); env && std::atoll(env) > 0)
        return static_cast<size_t>(std::atoll(env));
    return BoardAdvisor::kMaxStates;
}

struct Timings {
    std::vector<double> ms;
    size_t gaveUp = 0, deadEnds = 0;
    // The slowest position, timed again: a busy machine can stretch one sample; the rerun shows the
    // position's own cost.
    LevelSolver::Board slowest;
    double slowestMs = -1;
    void Add(const BoardAdvisor::Advice& a, const LevelSolver::Board& board) {
        if (a.milliseconds > slowestMs) {
            slowestMs = a.milliseconds;
            slowest = board;
        }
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
        LevelSolver solver(MaxStates());
        double best = 1e9;
        for (int i = 0; i < 5; ++i) best = std::min(best, BoardAdvisor::Work(solver, slowest).milliseconds);
        state.counters["worst_again_ms"] = best;
        state.counters["gave_up"] = static_cast<double>(gaveUp);
        state.counters["dead_ends"] = static_cast<double>(deadEnds);
        state.counters["max_states"] = static_cast<double>(MaxStates());
    }
};

// Hints along a full autoplay: the advice for every position on each level's optimal path.
void BM_HintAlongAutoplay(benchmark::State& state) {
    const auto boards = LibraryBoards();
    if (boards.empty()) {
        state.SkipWithError(("no levels in " + LibraryFolder().string()).c_str());
        return;
    }
    LevelSolver solver(MaxStates());
    Timings t;
    for (auto _ : state) {
        for (LevelSolver::Board board : boards) {
            for (int guard = 0; guard < 200; ++guard) {
                const BoardAdvisor::Advice a = BoardAdvisor::Work(solver, board);
                if (a.kind == BoardAdvisor::Kind::Won) break;
                t.Add(a, board);
                if (!a.firstPour) break;
                LevelSolver::Apply(board, *a.firstPour);
            }
        }
    }
    t.Report(state);
}
BENCHMARK(BM_HintAlongAutoplay)->Iterations(1)->Unit(benchmark::kSecond);

// A player who pours at random on every level, seeded, until the board is won, reaches its first dead
// end, or 60 pours were made: `visit` sees every position after a pour.
template <class Visit>
void RandomWalks(const std::vector<LevelSolver::Board>& boards, Visit visit) {
    std::mt19937 random(2021);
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
            if (!visit(board)) break;
        }
    }
}

// The verdict after every pour of the random player: can the board still be won?
void BM_VerdictAfterRandomPours(benchmark::State& state) {
    const auto boards = LibraryBoards();
    if (boards.empty()) {
        state.SkipWithError("no levels");
        return;
    }
    LevelSolver solver(MaxStates());
    Timings t;
    for (auto _ : state) {
        RandomWalks(boards, [&](const LevelSolver::Board& board) {
            const BoardAdvisor::Advice a = BoardAdvisor::Work(solver, board);
            if (a.kind == BoardAdvisor::Kind::Won) return false;
            t.Add(a, board);
            return a.kind == BoardAdvisor::Kind::Winnable;
        });
    }
    t.Report(state);
}
BENCHMARK(BM_VerdictAfterRandomPours)->Iterations(1)->Unit(benchmark::kSecond);

// At each of those dead ends, the follow-up question: would one more empty tube make it winnable? (The
// notice shows at the verdict and names the tube when this answer comes.)
void BM_ExtraTubeCheckAtDeadEnds(benchmark::State& state) {
    const auto boards = LibraryBoards();
    if (boards.empty()) {
        state.SkipWithError("no levels");
        return;
    }
    LevelSolver solver(MaxStates());
    Timings t;
    size_t helps = 0;
    for (auto _ : state) {
        RandomWalks(boards, [&](const LevelSolver::Board& board) {
            const BoardAdvisor::Advice a = BoardAdvisor::Work(solver, board);
            if (a.kind != BoardAdvisor::Kind::DeadEnd) return a.kind == BoardAdvisor::Kind::Winnable;
            LevelSolver::Board wider = board;
            wider.push_back({-1, -1, -1, -1});
            const BoardAdvisor::Advice more = BoardAdvisor::Work(solver, wider);
            t.Add(more, wider);
            helps += more.kind == BoardAdvisor::Kind::Winnable;
            return false;
        });
    }
    t.Report(state);
    state.counters["tube_helps"] = static_cast<double>(helps);
}
BENCHMARK(BM_ExtraTubeCheckAtDeadEnds)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
