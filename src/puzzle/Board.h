// A board as the rules see it: tubes of four slots (0 = top; a colour id, or -1 for no water), with the
// pour rule, the legal pours, the win and the undo of a pour. A value type: the play session keeps the
// board being played, and the solver, the generators and the tools ask about copies.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/History.h"
#include "puzzle/LevelData.h"
#include "puzzle/TubeRules.h"

class Board {
public:
    using Tube = std::array<int, TubeRules::kSlots>;
    // A pour from tube `from` into tube `to`.
    struct Move {
        int from = 0;
        int to = 0;
        bool operator==(const Move&) const = default;
    };

    Board() = default;
    explicit Board(std::vector<Tube> tubes) : tubes_(std::move(tubes)) {}
    // The board a level record lays out as (see LevelRules::LayOut): its tubes, bounded, with every unit
    // that has a slot of its own. A unit without one is left out.
    static Board FromLevel(const LevelData& level);

    int size() const { return static_cast<int>(tubes_.size()); }
    const Tube& tube(int i) const { return tubes_[static_cast<size_t>(i)]; }
    const std::vector<Tube>& tubes() const { return tubes_; }
    // Read as its tubes, a board is what the solver and the tools take (LevelSolver::Board).
    operator const std::vector<Tube>&() const { return tubes_; }
    TubeStatus status(int i) const { return TubeRules::ComputeStatus(tube(i)); }

    // What the rule lets tube `from` pour into tube `to` now; 0 for a tube that does not exist or itself.
    int PourableAmount(int from, int to) const;
    // Every pour the rule allows, giver by giver, receiver by receiver.
    std::vector<Move> LegalPours() const;
    // Carries out the whole pourable amount and returns its record; nothing (and no change) when the
    // rule allows none. The giver's slots from its top water down, the receiver's from just above its
    // water up, in the same order.
    std::optional<History> Pour(int from, int to);
    // Takes a pour back: its giver slots hold its colour again and its receiver slots are emptied.
    // Slots that do not exist are passed over.
    void Undo(const History& pour);
    // Won: every tube holds no water or is complete.
    bool IsWon() const;
    // Appends one tube without water (the extra tube); returns its number.
    int AddTube();
    // Units of water on the board, all colours together.
    int Units() const;

    bool operator==(const Board&) const = default;

private:
    std::vector<Tube> tubes_;
};
