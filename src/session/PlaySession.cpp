// The play session's bookkeeping: every change goes through the board's own pour and undo, so what the
// session says about the board is what the rule says.
#include "session/PlaySession.h"

#include <algorithm>

// Keeps the board, the pours in flight, the rewind history and a change counter in step. BeginPour
// changes the board at once and EndPour only clears the flight, so Rewind waits until no flight is
// left. Load resets all but the counter, which keeps rising so that work begun for an earlier
// level cannot match the new one.
void PlaySession::Load(const LevelData& level) {
    board_ = Board::FromLevel(level);
    start_ = board_;
    inFlight_.clear();
    moves = {};
    rewindRemain_ = kFreeRewinds;
    addedMoreTube_ = false;
    hintsShown_ = 0;
    ++generation_;
}

TubeStatus PlaySession::status(int tube) const {
    // A number outside the board gives a default status.
    if (tube < 0 || tube >= board_.size()) return {};
    return board_.status(tube);
}

std::optional<History> PlaySession::BeginPour(int from, int to) {
    std::optional<History> record = board_.Pour(from, to);
    if (!record) return std::nullopt;
    inFlight_.push_back({from, to});
    moves.push(*record);
    ++generation_;
    return record;
}

void PlaySession::EndPour(int from) {
    const auto it =
        std::find_if(inFlight_.begin(), inFlight_.end(), [from](const Flight& f) { return f.from == from; });
    // An unknown giver is ignored.
    if (it != inFlight_.end()) inFlight_.erase(it);
}

bool PlaySession::inFlight(int tube) const {
    return std::any_of(inFlight_.begin(), inFlight_.end(),
                       [tube](const Flight& f) { return f.from == tube || f.to == tube; });
}

std::optional<History> PlaySession::Rewind() {
    if (!settled() || moves.empty()) return std::nullopt;
    History record = moves.top();
    moves.pop();
    board_.Undo(record);
    // Nothing stops this at 0, so callers check rewindRemain() first.
    --rewindRemain_;
    ++generation_;
    return record;
}

std::optional<int> PlaySession::AddMoreTube() {
    if (addedMoreTube_) return std::nullopt;
    // The tube is not put on the history, so Rewind does not remove it.
    addedMoreTube_ = true;
    ++generation_;
    return board_.AddTube();
}
