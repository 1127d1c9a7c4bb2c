// The puzzle on its own, linked without the engine or SDL: the generator's core over the full level
// range (with the solver's check, against the same curve without it in the same run), and pours and
// undos on the Board value type against the bare tube rule on plain slots.
#include <benchmark/benchmark.h>

#include <vector>

#include "puzzle/Board.h"
#include "puzzle/LevelCurve.h"
#include "puzzle/Rng.h"

namespace {

// Levels 2..2020 of the curve from seed 2021, as `decant generate` makes them, without the files.
void BM_CurveFullRange(benchmark::State& state) {
    LevelCurve::Options options;
    options.checkSolvable = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(LevelCurve::Generate(2021, 2019, options));
    state.counters["levels"] = 2019;
}
BENCHMARK(BM_CurveFullRange)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A fixed walk of legal pours over a generated board, each taken back again: through Board (with its
// records) or straight on plain slots with TubeRules (the reference).
std::vector<Board::Tube> WalkStart() {
    return Board::FromLevel(LevelCurve::Generate(7, 200, LevelCurve::Options{}).back()).tubes();
}

void BM_BoardPourAndUndo(benchmark::State& state) {
    const Board start(WalkStart());
    Rng rng(1);
    size_t pours = 0;
    for (auto _ : state) {
        Board b = start;
        std::vector<History> done;
        for (int step = 0; step < 64; ++step) {
            const std::vector<Board::Move> legal = b.LegalPours();
            if (legal.empty()) break;
            const Board::Move m = legal[static_cast<size_t>(rng.Range(0, static_cast<int>(legal.size())))];
            done.push_back(*b.Pour(m.from, m.to));
        }
        for (auto it = done.rbegin(); it != done.rend(); ++it) b.Undo(*it);
        pours += done.size();
        benchmark::DoNotOptimize(b);
    }
    state.counters["pours"] = benchmark::Counter(static_cast<double>(pours), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoardPourAndUndo);

void BM_PlainRulePourAndUndo(benchmark::State& state) {
    const std::vector<Board::Tube> start = WalkStart();
    Rng rng(1);
    size_t pours = 0;
    for (auto _ : state) {
        std::vector<Board::Tube> b = start;
        std::vector<std::vector<Board::Tube>> before;
        const int n = static_cast<int>(b.size());
        for (int step = 0; step < 64; ++step) {
            std::vector<std::pair<int, int>> legal;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    if (i != j && TubeRules::PourableAmount(b[i], b[j]) > 0) legal.emplace_back(i, j);
            if (legal.empty()) break;
            const auto [from, to] = legal[static_cast<size_t>(rng.Range(0, static_cast<int>(legal.size())))];
            before.push_back(b);
            TubeRules::Pour(b[from], b[to]);
        }
        if (!before.empty()) b = before.front();
        pours += before.size();
        benchmark::DoNotOptimize(b);
    }
    state.counters["pours"] = benchmark::Counter(static_cast<double>(pours), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainRulePourAndUndo);

}  // namespace

BENCHMARK_MAIN();
