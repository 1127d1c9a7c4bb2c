// The first level's guide: it knows a shortest way to the win from the board as it will stand once the
// pours in flight have landed, lets only the taps that follow it through, and points the hand at the tube
// to lift and then at the tube to pour into, until the level is won.
#pragma once
#include <array>
#include <vector>

#include "engine/Math.h"

class GamePlay;

class TutorialGuide {
public:
    using Board = std::vector<std::array<int, 4>>;
    // A pour the guide may point at; amount is what it moves.
    struct Step {
        int giver = -1;
        int receiver = -1;
        int amount = 0;
        bool operator==(const Step&) const = default;
    };
    // Boards that would need a longer search than this are not guided (every tap then goes through).
    static constexpr int kMostStates = 20000;
    // How fast the hand closes on the tube it points at (share of the distance per second, roughly).
    static constexpr float kGlideRate = 14.0f;
    // The answer to a refused tap: the hand grows and shrinks back over this long.
    static constexpr float kPulseSeconds = 0.45f;
    static constexpr float kPulseScale = 1.35f;
    // After a refused tap the hand waits this long under the tapped tube before it moves over.
    static constexpr float kHoldSeconds = 0.2f;
    // The hand hangs this far below the resting place of the tube it points at.
    static constexpr float kBelowTube = 5.0f;

    // The first pours of every shortest way from `board` to a won board (each tube empty or one colour,
    // full). Empty when the board is won, cannot be won, or the search would be too long.
    static std::vector<Step> ShortestFirstSteps(const Board& board);

    // Forgets the board; the next Follow works it out again.
    void Reset();
    // Whether the guide lets the tutorial lift tube `k` now / pour the lifted tube `giverK` into `k`.
    // With no way worked out (a board it cannot guide) every tap goes through.
    bool AllowsLift(const GamePlay& play, int k);
    bool AllowsPour(const GamePlay& play, int giverK, int k);
    // A tap the tutorial turned down at tube `k` (-1: not on a tube): the hand shows the way again, moving
    // over from the tapped tube to the right one.
    void Refused(GamePlay& play, int k);
    // Every frame on the first level: places the hand and the hint line for the board as it stands.
    void Follow(GamePlay& play, float unscaledDelta);

    // The tube the hand points at now (-1 when hidden); for tests and tools.
    int pointedAt() const { return _pointedAt; }

private:
    // The board once every pour in flight has landed: receivers already count their reserved slots,
    // givers lose what they are pouring.
    static Board LandedBoard(const GamePlay& play);
    void plan(const GamePlay& play);
    // The preferred step among the shortest ones: the least water moved, then the lowest tubes.
    static Step Preferred(const std::vector<Step>& steps, int giver);
    Board _board;
    bool _planned = false;
    std::vector<Step> _steps;
    int _pointedAt = -1;
    float _pulse = 0;  // seconds left of the refusal pulse
    float _hold = 0;   // seconds left before the hand leaves the tube that was tapped
    Vec2 _handAt{};
    bool _handPlaced = false;
};
