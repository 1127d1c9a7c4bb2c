// The model player's walk over a level's positions and the exact expectation of its dead-end notices.
// Only positions the player stands on are expanded; a dead-end question is answered for a pour only
// when the player would try it, by a search whose verdicts are kept for every later question.
#include "puzzle/Difficulty.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "puzzle/PackedTubes.h"

namespace {

using P = PackedTubes;
using Key = P::Key;

enum : uint8_t { kUnknown = 0, kSolvable = 1, kDead = 2 };

// Every pour to another position, as the solver sees them (f returns nothing: all are wanted).
template <typename F>
void ForEachPour(const uint16_t* codes, int n, F&& f) {
    P::ForEachPour(codes, n, [&](int i, int j, uint16_t ng, uint16_t nt) {
        f(i, j, ng, nt);
        return true;
    });
}

void After(const uint16_t* codes, int n, int i, int j, uint16_t ng, uint16_t nt, uint16_t* out) {
    P::After(codes, n, i, j, ng, nt, out);
}

// The board as tube codes with dense colour numbers, and each colour's whole tubes; false (and `error`
// set) for a board the packed codes cannot hold.
bool Read(const LevelSolver::Board& board, uint16_t* codes, int* need, std::string* error) {
    const int n = static_cast<int>(board.size());
    if (n < 1 || n > P::kMaxTubes) {
        *error = "the measure handles 1 to " + std::to_string(P::kMaxTubes) + " tubes";
        return false;
    }
    std::vector<int> colors;
    for (const auto& t : board)
        for (int c : t)
            if (c >= 0 && std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
    if (static_cast<int>(colors.size()) > P::kMaxColors) {
        *error = "the measure handles at most " + std::to_string(P::kMaxColors) + " colours";
        return false;
    }
    std::sort(colors.begin(), colors.end());
    int units[P::kMaxColors] = {};
    for (int i = 0; i < n; ++i) {
        int8_t slots[4];
        for (int k = 0; k < 4; ++k) {
            const int c = board[i][k];
            slots[k] =
                c < 0
                    ? int8_t{-1}
                    : static_cast<int8_t>(std::lower_bound(colors.begin(), colors.end(), c) - colors.begin());
            if (slots[k] >= 0) ++units[slots[k]];
        }
        codes[i] = P::Encode(slots);
        if (P::Infos()[codes[i]].gap) {
            *error = "tube " + std::to_string(i) + " has water over a free slot";
            return false;
        }
    }
    for (int c = 0; c < P::kMaxColors; ++c) need[c] = units[c] / 4;
    return true;
}

}  // namespace

struct Difficulty::Graph {
    struct Node {
        Key key;
        uint32_t mark = 0;   // the dead-end search that last reached it
        int32_t play = -1;   // its entry in `plays` once the model player stands on it
        int16_t h = 0;       // the solver's lower bound
        int16_t score = -1;  // the model player's lookahead value of pouring into it; -1: not yet known
        uint8_t status = kUnknown;
        bool won = false;
    };
    // Where the model player goes from one position: it first meets `deadFirst` dead ends (whole groups of
    // equally preferred pours that all lead to dead ends, and on average `deadInGroup` / (live + 1) of the
    // group that has a live pour), then moves to one of `live` positions with equal chance.
    struct Play {
        double dead = 0;
        uint32_t first = 0;  // into `moves`
        uint32_t live = 0;
        double value = 0;  // expected notices from here to the win
        double win = 0;    // chance the player ever wins from here
    };

    int n = 0;
    int need[P::kMaxColors] = {};
    int lookahead = 2;
    size_t maxPositions = 0;
    bool overflow = false;
    std::vector<Node> nodes;
    std::vector<uint32_t> table;
    uint64_t mask = 0;
    std::vector<Play> plays;
    std::vector<uint32_t> moves;
    std::vector<uint32_t> playNodes;  // node of each play
    uint32_t searchMark = 0;
    // Dead-end search scratch.
    struct Frame {
        uint32_t node;
        uint32_t begin, end;  // into `kids`
    };
    std::vector<Frame> frames;
    std::vector<uint32_t> kids;
    std::vector<uint32_t> touched;

    void Reset() {
        nodes.clear();
        table.assign(size_t{1} << 14, 0);
        mask = table.size() - 1;
        plays.clear();
        moves.clear();
        playNodes.clear();
        overflow = false;
        searchMark = 0;
    }

    void Grow() { P::GrowIndex(table, mask, nodes); }

    uint32_t FindOrAdd(const uint16_t* sorted) {
        const Key key = P::Pack(sorted, n);
        uint64_t slot = P::HashKey(key) & mask;
        while (table[slot] != 0) {
            const uint32_t idx = table[slot] - 1;
            const Key& k = nodes[idx].key;
            if (k[0] == key[0] && k[1] == key[1] && k[2] == key[2] && k[3] == key[3]) return idx;
            slot = (slot + 1) & mask;
        }
        const auto idx = static_cast<uint32_t>(nodes.size());
        Node node;
        node.key = key;
        node.h = static_cast<int16_t>(P::EstimateOf(sorted, n).Value(need));
        node.won = P::Won(sorted, n);
        if (node.won) node.status = kSolvable;
        nodes.push_back(node);
        table[slot] = idx + 1;
        if (nodes.size() * 2 > table.size()) Grow();
        if (nodes.size() >= maxPositions) overflow = true;
        return idx;
    }

    // The least lower bound within `depth` more pours from a position (its codes and estimate).
    int LeastWithin(const uint16_t* codes, const P::Estimate& e, int depth) const {
        int best = e.Value(need);
        if (depth <= 0 || best == 0) return best;
        const auto& info = P::Infos();
        ForEachPour(codes, n, [&](int i, int j, uint16_t ng, uint16_t nt) {
            if (best == 0) return;
            P::Estimate next = e;
            next.Add(info[codes[i]], -1);
            next.Add(info[codes[j]], -1);
            next.Add(info[ng], 1);
            next.Add(info[nt], 1);
            if (depth == 1) {
                best = std::min(best, next.Value(need));
            } else {
                uint16_t after[P::kMaxTubes];
                After(codes, n, i, j, ng, nt, after);
                best = std::min(best, LeastWithin(after, next, depth - 1));
            }
        });
        return best;
    }

    int ScoreOf(uint32_t idx) {
        Node& node = nodes[idx];
        if (node.score < 0) {
            uint16_t codes[P::kMaxTubes];
            P::Unpack(node.key, n, codes);
            node.score = static_cast<int16_t>(LeastWithin(codes, P::EstimateOf(codes, n), lookahead - 1));
        }
        return node.score;
    }

    // The positions one pour away, each once, lowest lower bound first (the dead-end search goes
    // deepest first, which finds a win soonest).
    void Children(uint32_t idx, std::vector<uint32_t>& out) {
        uint16_t codes[P::kMaxTubes];
        P::Unpack(nodes[idx].key, n, codes);
        const size_t from = out.size();
        ForEachPour(codes, n, [&](int i, int j, uint16_t ng, uint16_t nt) {
            uint16_t after[P::kMaxTubes];
            After(codes, n, i, j, ng, nt, after);
            const uint32_t c = FindOrAdd(after);
            if (c != idx &&
                std::find(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), c) == out.end())
                out.push_back(c);
        });
    }

    // Can the position still be won? Depth-first, lowest bound first, stopping at any position already
    // known to be winnable. A search that finds a win marks its path winnable; one that runs out marks
    // everything it saw as a dead end, since nothing it saw leads anywhere else.
    bool Solvable(uint32_t root) {
        if (nodes[root].status != kUnknown) return nodes[root].status == kSolvable;
        const uint32_t mark = ++searchMark;
        frames.clear();
        kids.clear();
        touched.clear();
        auto open = [&](uint32_t idx) {
            nodes[idx].mark = mark;
            touched.push_back(idx);
            const auto begin = static_cast<uint32_t>(kids.size());
            Children(idx, kids);
            std::sort(kids.begin() + begin, kids.end(), [&](uint32_t a, uint32_t b) {
                return nodes[a].h > nodes[b].h;
            });  // popped from the back
            frames.push_back(Frame{idx, begin, static_cast<uint32_t>(kids.size())});
        };
        open(root);
        bool found = false;
        while (!frames.empty() && !overflow) {
            Frame& f = frames.back();
            if (f.end == f.begin) {
                kids.resize(frames.back().begin);
                frames.pop_back();
                continue;
            }
            const uint32_t c = kids[--f.end];
            const Node& child = nodes[c];
            if (child.status == kSolvable) {
                found = true;
                break;
            }
            if (child.status == kDead || child.mark == mark) continue;
            open(c);
        }
        if (overflow) return false;
        if (found) {
            for (const Frame& f : frames) nodes[f.node].status = kSolvable;
            return true;
        }
        for (uint32_t idx : touched) nodes[idx].status = kDead;
        return false;
    }

    // The model player on position `idx`: its pours ranked by lookahead value, tried in that order
    // (ties in random order) until one does not lead to a dead end.
    void Expand(uint32_t idx) {
        std::vector<uint32_t> next;
        Children(idx, next);
        std::vector<std::pair<int, uint32_t>> ranked;
        ranked.reserve(next.size());
        for (uint32_t c : next) ranked.emplace_back(ScoreOf(c), c);
        std::sort(ranked.begin(), ranked.end());
        Play play;
        play.first = static_cast<uint32_t>(moves.size());
        for (size_t a = 0; a < ranked.size() && !overflow;) {
            size_t b = a;
            while (b < ranked.size() && ranked[b].first == ranked[a].first) ++b;
            int dead = 0;
            for (size_t k = a; k < b; ++k) {
                if (Solvable(ranked[k].second))
                    moves.push_back(ranked[k].second);
                else
                    ++dead;
            }
            const auto live = static_cast<uint32_t>(moves.size() - play.first);
            if (live > 0) {
                // In a random order of the group, the dead ones before the first live one.
                play.dead += static_cast<double>(dead) / (live + 1);
                play.live = live;
                break;
            }
            play.dead += dead;
            a = b;
        }
        nodes[idx].play = static_cast<int32_t>(plays.size());
        plays.push_back(play);
        playNodes.push_back(idx);
    }
};

Difficulty::Difficulty() : Difficulty(Options{}) {}
Difficulty::Difficulty(const Options& options) : options_(options), graph_(std::make_unique<Graph>()) {}
Difficulty::~Difficulty() = default;

int Difficulty::LowerBound(const LevelSolver::Board& board) {
    uint16_t codes[P::kMaxTubes];
    int need[P::kMaxColors];
    std::string error;
    if (!Read(board, codes, need, &error)) return -1;
    return P::EstimateOf(codes, static_cast<int>(board.size())).Value(need);
}

Difficulty::Result Difficulty::Measure(const LevelData& level, LevelSolver& solver) {
    Result result;
    LevelSolver::Board board;
    if (!LevelSolver::BoardFromLevel(level, board, &result.error)) return result;
    const LevelSolver::Result solved = solver.Solve(board);
    if (!solved.solved()) {
        result.error = solved.outcome == LevelSolver::Outcome::Unsolvable ? "unsolvable" : solved.error;
        return result;
    }
    return Measure(board, static_cast<int>(solved.moves.size()));
}

Difficulty::Result Difficulty::Measure(const LevelSolver::Board& board, int optimalPours, double ceiling) {
    Result result;
    result.optimalPours = optimalPours;
    Graph& g = *graph_;
    g.n = static_cast<int>(board.size());
    if (g.n < 1 || g.n > P::kMaxTubes) {
        result.error = "the measure handles 1 to " + std::to_string(P::kMaxTubes) + " tubes";
        return result;
    }
    if (optimalPours < 0) {
        result.error = "the level is not known to be solvable";
        return result;
    }
    uint16_t start[P::kMaxTubes];
    if (!Read(board, start, g.need, &result.error)) return result;
    P::SortCodes(start, g.n);
    g.lookahead = std::max(1, options_.lookahead);
    g.maxPositions = options_.maxPositions;
    g.Reset();

    const uint32_t root = g.FindOrAdd(start);
    g.nodes[root].status = kSolvable;
    if (g.nodes[root].won) {  // nothing to play
        result.positions = 1;
        result.score = optimalPours;
        result.ok = true;
        return result;
    }
    // Expected notices: value(s) = dead(s) + the mean of value over the live moves, 0 at the win. The
    // player's graph has no cycle unless equally valued pours lead round one; sweeping in reverse order
    // of discovery settles a graph without cycles in a sweep or two, and the sweeps go on until nothing
    // moves. A position not yet expanded counts 0, so a sweep during the walk gives a value that only
    // grows towards the true one: enough to stop as soon as the level is sure to be above `ceiling`.
    auto valueOf = [&](uint32_t node) {
        const Graph::Node& x = g.nodes[node];
        return x.won || x.play < 0 ? 0.0 : g.plays[static_cast<size_t>(x.play)].value;
    };
    auto winOf = [&](uint32_t node) {
        const Graph::Node& x = g.nodes[node];
        return x.won ? 1.0 : x.play < 0 ? 0.0 : g.plays[static_cast<size_t>(x.play)].win;
    };
    auto sweep = [&] {
        double change = 0;
        for (size_t k = g.plays.size(); k-- > 0;) {
            Graph::Play& p = g.plays[k];
            double v = 0, w = 0;
            for (uint32_t m = 0; m < p.live; ++m) {
                v += valueOf(g.moves[p.first + m]);
                w += winOf(g.moves[p.first + m]);
            }
            const double value = p.live ? p.dead + v / p.live : p.dead;
            const double win = p.live ? w / p.live : 0;
            change = std::max({change, std::abs(value - p.value), std::abs(win - p.win)});
            p.value = value;
            p.win = win;
        }
        return change;
    };
    auto above = [&] { return Score(optimalPours, valueOf(root), options_.deadEndWeight) > ceiling; };

    // Every position the model player can stand on, breadth first.
    // Sweeps at geometrically spaced sizes keep their cost in proportion to the walk.
    size_t nextSweep = 256;
    std::vector<uint32_t> queue{root};
    g.Expand(root);
    for (size_t q = 0; q < queue.size() && !g.overflow; ++q) {
        const Graph::Play play = g.plays[static_cast<size_t>(g.nodes[queue[q]].play)];
        for (uint32_t k = 0; k < play.live; ++k) {
            const uint32_t c = g.moves[play.first + k];
            if (g.nodes[c].play >= 0 || g.nodes[c].won) continue;
            g.Expand(c);
            queue.push_back(c);
            if (g.overflow) break;
            if (g.plays.size() >= nextSweep && ceiling < HUGE_VAL) {
                nextSweep += nextSweep / 2;
                sweep();
                if (above()) {
                    result.positions = g.nodes.size();
                    result.visited = g.plays.size();
                    result.above = true;
                    result.error = "above the ceiling";
                    return result;
                }
            }
        }
    }
    result.positions = g.nodes.size();
    result.visited = g.plays.size();
    if (g.overflow) {
        result.error = "gave up after " + std::to_string(result.positions) + " positions";
        return result;
    }

    constexpr int kMaxSweeps = 100000;
    bool settled = false;
    for (int n = 0; n < kMaxSweeps && !settled; ++n) settled = sweep() < 1e-12;
    const double win = winOf(root);
    if (!settled || win < 1 - 1e-9) {
        result.error = "the model player can go round in circles without winning";
        return result;
    }
    result.deadEnds = valueOf(root);
    result.score = Score(optimalPours, result.deadEnds, options_.deadEndWeight);
    result.ok = true;
    return result;
}
