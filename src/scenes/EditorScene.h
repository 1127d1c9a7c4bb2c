// The level editor's scene: its fields, palette, board, save button with the solver's verdict, and
// the question asked before an unsolvable level is saved. `decant editor` runs it.
#pragma once
#include <string>

#include "puzzle/LevelData.h"

class EditorScene {
public:
    static constexpr int kNumber = 30;
    static constexpr const char* kName = "editor";

    // A level number to open as soon as the editor is up (empty: none); read by the next Build.
    static inline std::string openAtStart;
    static void Build();

    // Playing the level being edited: the game's board with it, and the way back to the editor, which
    // then shows the same level again. The play scene has no progress store: nothing is kept.
    static constexpr int kPlayNumber = 31;
    static constexpr const char* kPlayName = "editor play";
    struct Played {
        bool pending = false;  // the next editor build comes back to `level`
        std::string levelNumber;
        LevelData level;
    };
    static Played& played();
    static void BuildPlay();
};
