// The screens around the levels, built by code: the level list (chapters of tiles, a chapter slider,
// the statistics and the way to the daily puzzle) and the daily puzzle's card. Returns the pieces so
// the game scene can wire them.
#pragma once

class Button;
class ClosePanel;
class DailyPanel;
class GameObject;
class LevelListPanel;

class LevelScreens {
public:
    struct List {
        LevelListPanel* panel = nullptr;
        ClosePanel* closer = nullptr;
        Button* dailyBtn = nullptr;
    };
    // The level list (hidden) on `canvas`, a canvas `canvasHeight` reference pixels tall.
    static List BuildLevelList(GameObject* canvas, float canvasHeight);

    struct Daily {
        DailyPanel* panel = nullptr;
        ClosePanel* closer = nullptr;
    };
    // The daily puzzle's card (hidden).
    static Daily BuildDaily(GameObject* canvas, float canvasHeight);
};
