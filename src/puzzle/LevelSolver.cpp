// A* over canonical states for the level solver; the tube rule decides every pour.
#include "puzzle/LevelSolver.h"

#include <algorithm>
#include <cstdint>

#include "puzzle/Board.h"
#include "puzzle/LevelRules.h"
#include "puzzle/PackedTubes.h"
#include "puzzle/TubeRules.h"

// Positions are packed as PackedTubes describes, and the search is steered by its lower bound.
namespace {

using Key = PackedTubes::Key;
using P = PackedTubes;

}  // namespace

struct LevelSolver::Search {
    struct Node {
        Key key;
        uint32_t parent;
        uint8_t g;
        uint8_t h;
        bool closed;
        uint8_t move;  // giver and receiver positions in the parent's sorted tubes, a nibble each
    };

    size_t maxStates;
    const std::atomic<bool>* stop = nullptr;
    bool stopped = false;
    int n = 0;
    bool useHeuristic = true;
    int need[LevelSolver::kMaxColors] = {};  // tubes each colour fills when won
    std::vector<Node> nodes;
    std::vector<uint32_t> table;  // node index + 1; 0 = free
    uint64_t mask = 0;
    std::vector<std::vector<uint32_t>> buckets;

    explicit Search(size_t limit) : maxStates(limit) {}

    void Reset() {
        nodes.clear();
        table.assign(size_t{1} << 14, 0);
        mask = table.size() - 1;
        for (auto& b : buckets) b.clear();
    }

    void Grow() { P::GrowIndex(table, mask, nodes); }

    // Returns the node index of `key`, adding it when new (`added` tells which).
    uint32_t FindOrAdd(const Key& key, bool& added) {
        uint64_t slot = P::HashKey(key) & mask;
        while (table[slot] != 0) {
            const uint32_t idx = table[slot] - 1;
            const Key& k = nodes[idx].key;
            if (k[0] == key[0] && k[1] == key[1] && k[2] == key[2] && k[3] == key[3]) {
                added = false;
                return idx;
            }
            slot = (slot + 1) & mask;
        }
        added = true;
        const auto idx = static_cast<uint32_t>(nodes.size());
        nodes.push_back(Node{key, 0, 0, 0, false, 0});
        table[slot] = idx + 1;
        if (nodes.size() * 2 > table.size()) Grow();
        return idx;
    }

    using Estimate = PackedTubes::Estimate;
    Estimate EstimateOf(const uint16_t* codes) const { return PackedTubes::EstimateOf(codes, n); }
    static bool Won(const uint16_t* codes, int n) { return PackedTubes::Won(codes, n); }

    // Open states are kept by f = g + h and, within one f, by h: the deepest state goes first, which
    // reaches a goal sooner without giving up optimality.
    static constexpr int kHSpan = 256;
    size_t minBucket = 0;
    void Push(uint32_t idx) {
        const size_t b = static_cast<size_t>(nodes[idx].g + nodes[idx].h) * kHSpan + nodes[idx].h;
        if (buckets.size() <= b) buckets.resize(b + kHSpan);
        buckets[b].push_back(idx);
        minBucket = std::min(minBucket, b);
    }

    // Runs A* from the sorted start codes; returns the goal node, or -1 with `exhausted` telling
    // whether the whole reachable space was seen.
    int64_t Run(const uint16_t* start, bool& exhausted) {
        Reset();
        const auto& info = P::Infos();
        bool added = false;
        const uint32_t root = FindOrAdd(P::Pack(start, n), added);
        nodes[root].parent = root;
        nodes[root].h = useHeuristic ? static_cast<uint8_t>(EstimateOf(start).Value(need)) : 0;
        minBucket = 0;
        Push(root);
        exhausted = false;
        stopped = false;
        uint16_t codes[LevelSolver::kMaxTubes];
        uint16_t next[LevelSolver::kMaxTubes];
        while (true) {
            while (minBucket < buckets.size() && buckets[minBucket].empty()) ++minBucket;
            if (minBucket >= buckets.size()) break;
            const uint32_t idx = buckets[minBucket].back();
            buckets[minBucket].pop_back();
            Node& node = nodes[idx];
            if (node.closed || static_cast<size_t>(node.g + node.h) * kHSpan + node.h != minBucket) continue;
            node.closed = true;
            const Key key = node.key;
            const int g = node.g;
            for (int i = 0; i < n; ++i) codes[i] = static_cast<uint16_t>(key[i >> 2] >> (16 * (i & 3)));
            if (Won(codes, n)) return idx;
            const Estimate parent = useHeuristic ? EstimateOf(codes) : Estimate{};
            int64_t ended = 0;  // 0: go on; -1: out of room or stopped
            P::ForEachPour(codes, n, [&](int i, int j, uint16_t ng, uint16_t nt) {
                P::After(codes, n, i, j, ng, nt, next);
                const Key nk = P::Pack(next, n);
                const uint32_t child = FindOrAdd(nk, added);
                Node& c = nodes[child];  // FindOrAdd may have moved the node array
                if (added) {
                    int h = 0;
                    if (useHeuristic) {
                        Estimate e = parent;
                        e.Add(info[codes[i]], -1);
                        e.Add(info[codes[j]], -1);
                        e.Add(info[ng], 1);
                        e.Add(info[nt], 1);
                        h = e.Value(need);
                    }
                    c.g = static_cast<uint8_t>(g + 1);
                    c.h = static_cast<uint8_t>(h);
                    c.parent = idx;
                    c.move = static_cast<uint8_t>(i << 4 | j);
                    Push(child);
                } else if (!c.closed && g + 1 < c.g) {
                    c.g = static_cast<uint8_t>(g + 1);
                    c.parent = idx;
                    c.move = static_cast<uint8_t>(i << 4 | j);
                    Push(child);
                }
                if (nodes.size() >= maxStates) {
                    ended = -1;
                } else if (stop && (nodes.size() & 1023) == 0 && stop->load(std::memory_order_relaxed)) {
                    stopped = true;
                    ended = -1;
                }
                return ended == 0;
            });
            if (ended != 0) return -1;
        }
        exhausted = true;
        return -1;
    }
};

LevelSolver::LevelSolver(size_t maxStates) : search_(std::make_unique<Search>(maxStates)) {}

void LevelSolver::SetStopFlag(const std::atomic<bool>* flag) {
    search_->stop = flag;
}
LevelSolver::~LevelSolver() = default;

bool LevelSolver::BoardFromLevel(const LevelData& level, Board& board, std::string* error) {
    // The level rules decide what can be laid out; the board is only built from what they accept.
    const std::vector<std::string> problems = LevelRules::PlacementProblems(level);
    if (!problems.empty()) {
        if (error) *error = LevelRules::Describe(problems);
        return false;
    }
    board.assign(static_cast<size_t>(level.tubeCount) + level.empty, Tube{-1, -1, -1, -1});
    for (const BallData& b : level.ballDatas) board[b.startPosition.x][b.startPosition.y] = b.colorID;
    return true;
}

bool LevelSolver::IsWon(const Board& board) {
    return ::Board(board).IsWon();
}

int LevelSolver::Apply(Board& board, const Move& move) {
    ::Board b(std::move(board));
    const int amount = b.PourableAmount(move.from, move.to);
    b.Pour(move.from, move.to);
    board = b.tubes();
    return amount;
}

LevelSolver::Result LevelSolver::Solve(const LevelData& level) {
    Board board;
    Result result;
    if (!BoardFromLevel(level, board, &result.error)) return result;
    return Solve(board);
}

LevelSolver::Result LevelSolver::Solve(const Board& board) {
    Result result;
    Search& s = *search_;
    s.n = static_cast<int>(board.size());
    if (s.n < 1 || s.n > kMaxTubes) {
        result.error =
            "the solver handles 1 to " + std::to_string(kMaxTubes) + " tubes, not " + std::to_string(s.n);
        return result;
    }
    // Dense colour numbers, so any ids fit a nibble.
    std::vector<int> colors;
    for (const Tube& t : board)
        for (int c : t)
            if (c >= 0 && std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
    if (static_cast<int>(colors.size()) > kMaxColors) {
        result.error = "the solver handles at most " + std::to_string(kMaxColors) + " colours";
        return result;
    }
    std::sort(colors.begin(), colors.end());
    auto encodeTube = [&](const Tube& t) {
        int8_t slots[4];
        for (int k = 0; k < 4; ++k)
            slots[k] = t[k] < 0 ? int8_t{-1}
                                : static_cast<int8_t>(std::lower_bound(colors.begin(), colors.end(), t[k]) -
                                                      colors.begin());
        return P::Encode(slots);
    };

    uint16_t start[kMaxTubes];
    for (int i = 0; i < s.n; ++i) start[i] = encodeTube(board[i]);
    P::SortCodes(start, s.n);

    // Water below a gap breaks the counting behind the heuristic (a pour there can change how many
    // units there are), so such boards get a plain breadth-first search.
    int units[kMaxColors] = {};
    bool gap = false;
    for (int i = 0; i < s.n; ++i) {
        gap = gap || P::Infos()[start[i]].gap;
        int8_t slots[4];
        P::Decode(start[i], slots);
        for (int8_t c : slots)
            if (c >= 0) ++units[c];
    }
    s.useHeuristic = !gap;
    for (int c = 0; c < kMaxColors; ++c) s.need[c] = units[c] / 4;
    if (!gap) {
        // Units are never created or lost, and a won board holds each colour in whole tubes.
        for (int c = 0; c < kMaxColors; ++c)
            if (units[c] % 4 != 0) {
                result.outcome = Outcome::Unsolvable;
                return result;
            }
    }

    bool exhausted = false;
    const int64_t goal = s.Run(start, exhausted);
    result.states = s.nodes.size();
    if (goal < 0) {
        result.outcome = exhausted ? Outcome::Unsolvable : Outcome::GaveUp;
        if (!exhausted)
            result.error =
                s.stopped ? "stopped" : "gave up after " + std::to_string(result.states) + " states";
        return result;
    }

    // The pours on the way, as (giver, receiver) tube codes before each pour.
    std::vector<std::pair<uint16_t, uint16_t>> path;
    for (uint32_t idx = static_cast<uint32_t>(goal); s.nodes[idx].parent != idx; idx = s.nodes[idx].parent) {
        const Key& from = s.nodes[s.nodes[idx].parent].key;
        const int gi = s.nodes[idx].move >> 4;
        const int ti = s.nodes[idx].move & 0xF;
        path.emplace_back(static_cast<uint16_t>(from[gi >> 2] >> (16 * (gi & 3))),
                          static_cast<uint16_t>(from[ti >> 2] >> (16 * (ti & 3))));
    }
    std::reverse(path.begin(), path.end());

    // Replay on the real board to name the tubes as the board numbers them; tubes with equal
    // contents are interchangeable, so any one of them will do.
    uint16_t real[kMaxTubes];
    for (int i = 0; i < s.n; ++i) real[i] = encodeTube(board[i]);
    for (const auto& [giverCode, receiverCode] : path) {
        int from = -1, to = -1;
        for (int i = 0; i < s.n && from < 0; ++i)
            if (real[i] == giverCode) from = i;
        for (int j = 0; j < s.n && to < 0; ++j)
            if (j != from && real[j] == receiverCode) to = j;
        int8_t a[4], b[4];
        if (from >= 0 && to >= 0) {
            P::Decode(real[from], a);
            P::Decode(real[to], b);
        }
        if (from < 0 || to < 0 || TubeRules::Pour(a, b) == 0) {  // cannot happen: stored pours are legal
            result.outcome = Outcome::Invalid;
            result.error = "internal error: lost the solution path";
            result.moves.clear();
            return result;
        }
        real[from] = P::Encode(a);
        real[to] = P::Encode(b);
        result.moves.push_back(Move{from, to});
    }
    result.outcome = Outcome::Solved;
    return result;
}

std::optional<LevelSolver::Move> LevelSolver::NextMove(const Board& board) {
    Result r = Solve(board);
    if (!r.solved() || r.moves.empty()) return std::nullopt;
    return r.moves.front();
}
