// The board's pours and undo, all through the one tube rule.
#include "puzzle/Board.h"

#include "puzzle/LevelRules.h"

// Turns a level record into tubes, then answers and changes them. Pours are judged from two tube
// statuses by TubeRules, and PourableAmount is the gate that both LegalPours and Pour go through.
// Pour hands back a record of the slots it touched, which Undo needs to restore them.
Board Board::FromLevel(const LevelData& level) {
    const LevelRules::Layout layout = LevelRules::LayOut(level);
    Board board;
    board.tubes_.assign(static_cast<size_t>(layout.tubes), Tube{-1, -1, -1, -1});
    for (size_t i = 0; i < level.ballDatas.size(); ++i) {
        if (!layout.unitProblems[i].empty()) continue;
        const BallData& b = level.ballDatas[i];
        board.tubes_[static_cast<size_t>(b.startPosition.x)][static_cast<size_t>(b.startPosition.y)] =
            b.colorID;
    }
    return board;
}

int Board::PourableAmount(int from, int to) const {
    // The range test must come first, since status() indexes the tubes unchecked.
    if (from < 0 || from >= size() || to < 0 || to >= size() || from == to) return 0;
    return TubeRules::PourableAmount(status(from), status(to));
}

std::vector<Board::Move> Board::LegalPours() const {
    std::vector<Move> pours;
    for (int i = 0; i < size(); ++i)
        for (int j = 0; j < size(); ++j)
            if (PourableAmount(i, j) > 0) pours.push_back({i, j});
    return pours;
}

std::optional<History> Board::Pour(int from, int to) {
    const int amount = PourableAmount(from, to);
    if (amount < 1) return std::nullopt;
    // Both statuses are read before the tubes change, as the record needs the old empty counts.
    const TubeStatus g = status(from);
    const TubeStatus t = status(to);
    History record;
    record.colorID = g.topColor;
    for (int i = 0; i < amount; ++i) {
        // With 1 free slot in the giver, 3 in the receiver and amount 2, the giver slots are 1, 2
        // and the receiver slots 1, 2.
        record.giver.push_back({from, g.empty + i});
        record.receiver.push_back({to, t.empty - amount + i});
    }
    TubeRules::Pour(tubes_[static_cast<size_t>(from)], tubes_[static_cast<size_t>(to)]);
    return record;
}

// Slots are overwritten without looking at their contents, so records must be undone newest first.
void Board::Undo(const History& pour) {
    auto slot = [this](Vector2Int at) -> int* {
        if (at.x < 0 || at.x >= size() || at.y < 0 || at.y >= TubeRules::kSlots) return nullptr;
        return &tubes_[static_cast<size_t>(at.x)][static_cast<size_t>(at.y)];
    };
    for (size_t i = 0; i < pour.giver.size() && i < pour.receiver.size(); ++i) {
        if (int* g = slot(pour.giver[i])) *g = pour.colorID;
        if (int* r = slot(pour.receiver[i])) *r = TubeRules::kNoColor;
    }
}

bool Board::IsWon() const {
    // A board without tubes counts as won.
    for (const Tube& t : tubes_)
        if (!TubeRules::IsEmpty(t.data()) && !TubeRules::IsComplete(t)) return false;
    return true;
}

int Board::AddTube() {
    // Appending keeps the tube numbers in earlier records valid.
    tubes_.push_back(Tube{-1, -1, -1, -1});
    return size() - 1;
}

int Board::Units() const {
    int units = 0;
    for (const Tube& t : tubes_)
        for (int c : t)
            if (TubeRules::IsFilled(c)) ++units;
    return units;
}
