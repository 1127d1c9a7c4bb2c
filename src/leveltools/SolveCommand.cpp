// `decant solve FILE`: reads the level, runs the optimal solver and prints its pours.
#include "leveltools/SolveCommand.h"

#include <cstdio>

#include "leveltools/CommandArgs.h"
#include "puzzle/LevelFile.h"
#include "puzzle/LevelSolver.h"

namespace {

// Solves one level file in three stages: read the file, turn the level into a solver board,
// search. Each stage runs only if the one before succeeded, and a failure prints its reason to
// stderr and returns 1. A solution or the word "unsolvable" goes to stdout, as both are answers
// rather than errors.
const char* const kSolveUsage =
    "usage: decant solve FILE\n"
    "  Prints an optimal solution of the level in FILE, one pour per line as from->to (the level's own\n"
    "  tube numbers), then the number of pours; prints \"unsolvable\" and exits 1 when it cannot be won.\n";

}  // namespace

int SolveCommand::Run(const std::vector<std::string>& args) {
    if (args.size() == 1 && CommandArgs::IsHelp(args[0])) {
        std::fputs(kSolveUsage, stdout);
        return 0;
    }
    // Help was handled above, so any other count of arguments, including none, ends with exit code
    // 2.
    if (args.size() != 1) return CommandArgs::BadArgs("solve: give exactly one level file", kSolveUsage);
    const LevelParseResult parsed = LevelFile::ReadFile(args[0]);
    if (!parsed) {
        std::fprintf(stderr, "solve: %s\n", parsed.error.c_str());
        return 1;
    }
    LevelSolver::Board board;
    std::string error;
    if (!LevelSolver::BoardFromLevel(*parsed.level, board, &error)) {
        std::fprintf(stderr, "solve: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    LevelSolver solver;
    const LevelSolver::Result r = solver.Solve(board);
    switch (r.outcome) {
        case LevelSolver::Outcome::Solved:
            for (const auto& m : r.moves) std::printf("%d->%d\n", m.from, m.to);
            std::printf("%zu pours\n", r.moves.size());
            return 0;
        case LevelSolver::Outcome::Unsolvable:
            std::printf("unsolvable\n");
            return 1;
        // Any other outcome means the search gave no verdict, so it must not be reported as
        // unsolvable.
        default:
            std::fprintf(stderr, "solve: %s: %s\n", args[0].c_str(), r.error.c_str());
            return 1;
    }
}
