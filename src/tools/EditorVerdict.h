// The optimal solver's answer on the level being painted, shown beside the save button: "solvable in
// N pours" or "unsolvable", once every unit is placed. The search runs on a worker thread, so the frame
// never waits; a newer board stops the running search, and an answer about an older board is dropped.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "puzzle/LevelData.h"
#include "puzzle/LevelSolver.h"

class Text;

class EditorVerdict : public Component {
public:
    enum class State {
        Incomplete,  // units are still to be placed
        Checking,    // the worker is searching this board
        Solvable,
        Unsolvable,
        Unknown,  // the board cannot be searched, or the search gave up
    };
    // Fewer states than the game's tools allow: a designer waits for this one.
    static constexpr size_t kMaxStates = 3'000'000;

    // ---- design time ----
    Text* text = nullptr;
    Color plainColor{0.3f, 0.34f, 0.45f, 1};
    Color solvableColor{0.1f, 0.55f, 0.25f, 1};
    Color unsolvableColor{0.8f, 0.15f, 0.15f, 1};

    EditorVerdict();
    ~EditorVerdict() override;

    State state() const { return state_; }
    int pours() const { return pours_; }
    // Counts every board change (not the engine's handle generation); an answer belongs to the version it was
    // asked for.
    uint64_t boardVersion() const { return generation_; }
    const std::string& shown() const;

    // Compares the editor's board with the last one seen and asks again after any change.
    void Update() override;
    void OnDestroy() override;

private:
    friend struct EditorVerdictProbe;  // tests hand it answers directly
    struct Worker;
    // Stops the search and joins the worker (the component going, or its object freed).
    void StopWorker();
    void Ask(const LevelData& level);
    void Forget();
    void Receive(uint64_t generation, const LevelSolver::Result& result);
    void Show(State state, const std::string& line);

    std::unique_ptr<Worker> worker_;
    State state_ = State::Incomplete;
    int pours_ = -1;
    uint64_t generation_ = 0;
    bool seenAny_ = false;
    bool seenComplete_ = false;
    LevelData seen_;
    std::string line_;
};
