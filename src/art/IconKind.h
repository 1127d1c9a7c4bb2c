// The icons the interface can draw; Icons makes their shapes.
#pragma once

enum class IconKind {
    Rewind,     // counter-clockwise arrow (undo a pour)
    AddTube,    // tube with a plus (extra tube)
    Replay,     // circular arrow (restart the level)
    Next,       // arrow to the right (next level)
    Settings,   // gear
    Shop,       // shopping bag
    Video,      // camera (rewarded video badge)
    Close,      // cross
    Music,      // note
    Sound,      // speaker
    Vibration,  // phone with shakes
    Lock,       // padlock (locked shop items)
    Check,      // tick (selected item)
    Play,       // triangle
    Home,       // house
    Hint,       // light bulb (show a good pour)
    Symbols,    // circle, triangle and square (the colour-blind symbols setting)
    Fast,       // two arrowheads pointing right (the fast-pours setting)
    Star,       // five-pointed star (what a win earns)
    Levels,     // a grid of tiles (the level list)
    Calendar,   // a calendar page (the daily puzzle)
    Previous,   // arrow to the left (the page before)
};
