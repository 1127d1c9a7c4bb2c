// The level being played, as the rules see it: its board, the pours in flight, the rewind history and
// allowance, the extra tube, the win test and the price of the next hint. No sprites and no engine:
// GamePlay, Tube and WaterLayer draw this board and animate towards it, and ask it every rule question.
#pragma once
#include <cstdint>
#include <optional>
#include <stack>
#include <vector>

#include "puzzle/Board.h"
#include "puzzle/History.h"
#include "puzzle/LevelData.h"

class PlaySession {
public:
    static constexpr int kFreeRewinds = 5;

    // A fresh level: its board as laid out by the level rules, no pours, 5 rewinds, the extra tube
    // still to be had, no hint shown yet.
    void Load(const LevelData& level);

    // The board with every pour in flight already counted: a receiver holds the water on its way into
    // it, a giver no longer holds what it is pouring out.
    const Board& board() const { return board_; }
    // The board the level started from.
    const Board& startBoard() const { return start_; }
    int tubeCount() const { return board_.size(); }
    TubeStatus status(int tube) const;
    int PourableAmount(int from, int to) const { return board_.PourableAmount(from, to); }

    // ---- pours in flight ----
    // Starts a pour of the whole pourable amount: the board takes it at once (the receiver's slots are
    // reserved) and the record goes on the rewind history. Nothing when the rule allows no pour.
    std::optional<History> BeginPour(int from, int to);
    // The pour from `from` has ended (its giver has finished tilting).
    void EndPour(int from);
    int poursInFlight() const { return static_cast<int>(inFlight_.size()); }
    // Whether tube `tube` gives or receives a pour in flight.
    bool inFlight(int tube) const;
    // Settled: no water on its way anywhere; only then is the board what the player sees.
    bool settled() const { return inFlight_.empty(); }

    // ---- rewind ----
    // Newest on top; emptied by every load.
    std::stack<History> moves;
    int rewindRemain() const { return rewindRemain_; }
    void SetRewindRemain(int value) { rewindRemain_ = value; }
    // Takes the newest pour back and uses one rewind; returns it. Refused (nothing) while any pour is
    // in flight or with nothing to undo; the allowance is the caller's to check (an advert refills it).
    std::optional<History> Rewind();

    // ---- extra tube ----
    bool addedMoreTube() const { return addedMoreTube_; }
    // Adds the one extra empty tube of the level; returns its number, or nothing when it was added.
    std::optional<int> AddMoreTube();

    // ---- win ----
    // Won: settled and every tube empty or complete.
    bool IsWon() const { return settled() && board_.IsWon(); }

    // ---- hints ----
    // The next hint's price: the first of a level is free when `firstFree`, every other costs `price`.
    int NextHintPrice(int price, bool firstFree) const { return firstFree && hintsShown_ == 0 ? 0 : price; }
    int hintsShown() const { return hintsShown_; }
    void HintShown() { ++hintsShown_; }

    // Counts every change of the board (a load, a pour as it starts, a rewind, the extra tube), so work
    // done for one board can tell that the board has moved on.
    uint64_t generation() const { return generation_; }

private:
    struct Flight {
        int from = 0;
        int to = 0;
    };
    Board board_;
    Board start_;
    std::vector<Flight> inFlight_;
    int rewindRemain_ = kFreeRewinds;
    bool addedMoreTube_ = false;
    int hintsShown_ = 0;
    uint64_t generation_ = 0;
};
