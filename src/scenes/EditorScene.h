// The level editor's scene: its fields, palette, board, save button with the solver's verdict, and
// the question asked before an unsolvable level is saved. `decant editor` runs it.
#pragma once
#include <string>

class EditorScene {
public:
    static constexpr int kNumber = 30;
    static constexpr const char* kName = "editor";

    // A level number to open as soon as the editor is up (empty: none); read by the next Build.
    static inline std::string openAtStart;
    static void Build();
};
