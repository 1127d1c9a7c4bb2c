// Lays out the level editor's board: the colour tubes and empty-tube placeholders under one parent,
// in their sibling order, in up to three centred rows that fit the board's rectangle.
#pragma once
#include "engine/Component.h"

class EditorBoardLayout : public Component {
public:
    // Tubes stand this many times as tall as they are wide, and take this share of their column.
    float aspect = 3.4f;
    float widthShare = 0.74f;
    float maxTubeWidth = 130;
    int maxPerRow = 8;

    // After every update and before drawing, so a rebuilt board never shows a frame unarranged.
    void LateUpdate() override;
};
