// One unit of water in a level record: its colour and where it starts (tube index, slot).
// Plain data, shared by the level files, the play controller and the authoring tools.
#pragma once

// A pair of integers; for a unit of water, x is the tube index and y the slot (0 = top).
struct Vector2Int {
    int x = 0;
    int y = 0;

    bool operator==(const Vector2Int&) const = default;
};

struct BallData {
    int colorID = 0;
    Vector2Int startPosition;

    bool operator==(const BallData&) const = default;
};
