// Plays levels the way a player does: asks the solver for the next pour from the board as it stands and
// taps the giver, then the receiver, at their places on screen through the real input path; at the
// win it taps the level-complete panel's next button. Lives on a persistent object.
#pragma once
#include <optional>
#include <string>

#include "engine/Component.h"
#include "puzzle/LevelSolver.h"

class Tube;

class Autoplayer : public Component {
public:
    int levelsToPlay = 1;
    // Game seconds a level may take before it counts as not won.
    float levelTimeLimit = 600;
    // Plays today's daily puzzle first, or level `replayLevel` (0-based, a level won before) again;
    // either counts as one of the levels to play.
    bool playDaily = false;
    int replayLevel = -1;
    // When set, the last level's level-complete panel is written here before the run ends.
    std::string screenshotPath;

    int played() const { return played_; }
    int failures() const { return failures_; }
    bool finished() const { return finished_; }
    // Exit code of the run: 0 when every level was won.
    int exitCode() const { return failures_ == 0 && played_ >= levelsToPlay ? 0 : 1; }

    void Update() override;

private:
    enum class Phase { WaitForLevel, Think, TapReceiver, WaitForPanel, Done };
    void Fail(const char* why);
    void Finish();
    bool BoardAtRest() const;
    static void Tap(Tube* tube);
    std::optional<LevelSolver::Move> BestPourFrom(int from, const LevelSolver::Board& board);

    LevelSolver solver_{2'000'000};
    Phase phase_ = Phase::WaitForLevel;
    int level_ = -1;
    int pours_ = 0;
    int dropsAtWin_ = 0;
    double startTime_ = 0;
    int played_ = 0;
    int failures_ = 0;
    bool finished_ = false;
    int waitFrames_ = 0;
    bool planned_ = false;   // the daily puzzle or the replay has been asked for
    const char* what_ = "";  // how the level being played is named in the report
    std::optional<LevelSolver::Move> pending_;
};
