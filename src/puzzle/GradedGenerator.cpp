// Dealing, the pre-screen by optimal pours, the choice of colour count and the pool of workers of the
// graded generator.
#include "puzzle/GradedGenerator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "puzzle/DifficultyCurve.h"
#include "puzzle/Rng.h"
#include "puzzle/TubeRules.h"

namespace {

uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Misses in a row on one side before the colour count moves one step that way.
constexpr int kMissesBeforeResize = 5;

}  // namespace

const std::vector<GradedGenerator::Reach>& GradedGenerator::ReachTable() {
    // Measured on 150-200 dealt boards of each size with the default measure (two empty tubes).
    static const std::vector<Reach> table = {
        {3, 6, 8, 10},           {4, 10, 12, 13},         {5, 12, 15, 16.2},     {6, 16, 18, 24.5},
        {7, 19, 22.1, 37},       {8, 23, 30.4, 55.1},     {9, 27.4, 40.1, 71.7}, {10, 31.1, 51.4, 111.4},
        {11, 40.4, 73.8, 135.1}, {12, 53.3, 96.7, 168.2},
    };
    return table;
}

int GradedGenerator::ColorsFor(double target) {
    // The size whose typical level is nearest the target, by ratio.
    const Reach* best = &ReachTable().front();
    for (const Reach& r : ReachTable())
        if (std::abs(std::log(target / r.median)) < std::abs(std::log(target / best->median))) best = &r;
    return best->colors;
}

GradedGenerator::GradedGenerator() : GradedGenerator(Options{}) {}
GradedGenerator::GradedGenerator(const Options& options) : options_(options) {}

uint64_t GradedGenerator::LevelSeed(uint64_t librarySeed, int number) {
    return Mix(Mix(librarySeed + 0x9e3779b97f4a7c15ULL) ^
               (static_cast<uint64_t>(number) * 0xd1b54a32d192ed03ULL));
}

GradedGenerator::Level GradedGenerator::Make(int number, LevelSolver& solver, Difficulty& meter) const {
    const auto began = std::chrono::steady_clock::now();
    Rng rng(LevelSeed(options_.seed, number));
    Level best;
    best.number = number;
    best.target = DifficultyCurve::Target(number);
    const double low = best.target * (1 - DifficultyCurve::kTolerance);
    const double high = best.target * (1 + DifficultyCurve::kTolerance);
    const int minColors = ReachTable().front().colors, maxColors = ReachTable().back().colors;
    int colors = ColorsFor(best.target);
    int tooEasy = 0, tooHard = 0;
    double bestMiss = -1;

    std::vector<int> units;
    LevelSolver::Board board;
    for (int candidate = 0; candidate < std::max(1, options_.maxCandidates); ++candidate) {
        // Deal: every unit of every colour, shuffled into the colour tubes, again until no tube is complete.
        const int tubes = colors + options_.empty;
        do {
            units.clear();
            for (int c = 0; c < colors; ++c) units.insert(units.end(), 4, c);
            for (int k = static_cast<int>(units.size()) - 1; k > 0; --k)
                std::swap(units[static_cast<size_t>(k)], units[static_cast<size_t>(rng.Range(0, k + 1))]);
            board.assign(static_cast<size_t>(tubes), LevelSolver::Tube{-1, -1, -1, -1});
            for (int p = 0; p < colors; ++p)
                for (int j = 0; j < 4; ++j) board[p][j] = units[static_cast<size_t>(4 * p + j)];
        } while (std::any_of(board.begin(), board.begin() + colors,
                             [](const LevelSolver::Tube& t) { return TubeRules::IsComplete(t); }));
        ++best.candidates;

        const LevelSolver::Result solved = solver.Solve(board);
        if (!solved.solved()) continue;
        const int pours = static_cast<int>(solved.moves.size());
        double score = pours;
        Difficulty::Result measured;
        // D is never below the optimal pours, so a board whose pours alone overshoot needs no measure.
        // The measure also stops as soon as a board is sure to land above the target.
        if (pours <= high) {
            measured = meter.Measure(board, pours, high);
            ++best.measured;
            if (measured.ok)
                score = measured.score;
            else if (measured.above)
                score = HUGE_VAL;
            else
                continue;
        }
        const double miss = std::abs(score - best.target);
        if (measured.ok && (bestMiss < 0 || miss < bestMiss)) {
            bestMiss = miss;
            best.data = LevelData{};
            best.data.tubeCount = colors;
            best.data.empty = options_.empty;
            for (int p = 0; p < colors; ++p)
                for (int j = 0; j < 4; ++j) best.data.ballDatas.push_back(BallData{board[p][j], {p, j}});
            best.colors = colors;
            best.optimalPours = pours;
            best.deadEnds = measured.deadEnds;
            best.score = score;
            best.onTarget = score >= low && score <= high;
            if (best.onTarget) break;
        }
        // Too many misses on one side: the colour count moves a step that way.
        if (score < low) {
            ++tooEasy;
            tooHard = 0;
        } else if (score > high) {
            ++tooHard;
            tooEasy = 0;
        }
        if (tooEasy >= kMissesBeforeResize && colors < maxColors) {
            ++colors;
            tooEasy = 0;
        } else if (tooHard >= kMissesBeforeResize && colors > minColors) {
            --colors;
            tooHard = 0;
        }
    }
    best.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return best;
}

std::vector<GradedGenerator::Level> GradedGenerator::MakeAll(
    int workers, const std::function<void(int done)>& progress) const {
    const int first = options_.firstLevel, last = options_.lastLevel;
    const int total = std::max(0, last - first + 1);
    std::vector<Level> levels(static_cast<size_t>(total));
    if (total == 0) return levels;
    if (workers <= 0) workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::min(workers, total);

    // Levels are handed out one at a time, the hardest first (they take longest), so no worker is left
    // with a long level at the end; each level's result depends on its number only.
    std::vector<int> order(static_cast<size_t>(total));
    for (int k = 0; k < total; ++k) order[static_cast<size_t>(k)] = last - k;
    std::atomic<int> next{0};
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    auto work = [&] {
        LevelSolver solver;
        Difficulty meter(options_.difficulty);
        for (int k = next++; k < total; k = next++) {
            const int number = order[static_cast<size_t>(k)];
            Level level = Make(number, solver, meter);
            std::lock_guard<std::mutex> hold(lock);
            levels[static_cast<size_t>(number - first)] = std::move(level);
            ++done;
            changed.notify_one();
        }
    };
    std::vector<std::thread> pool;
    for (int w = 0; w < workers; ++w) pool.emplace_back(work);
    {
        std::unique_lock<std::mutex> hold(lock);
        int reported = -1;
        while (true) {
            changed.wait(hold, [&] { return done != reported; });
            reported = done;
            if (progress) {
                hold.unlock();
                progress(reported);
                hold.lock();
            }
            if (reported == total) break;
        }
    }
    for (auto& t : pool) t.join();
    return levels;
}
