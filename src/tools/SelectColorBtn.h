// One button of the editor's palette: a colour swatch, an on/off toggle that makes it the colour being
// painted, and the count of units of its colour that may still be placed (four at most, one tube).
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

class GameObject;
class Image;
class Text;
class Toggle;

class SelectColorBtn : public Component {
public:
    static constexpr int kUnitsPerColor = 4;

    // ---- design time ----
    Text* text = nullptr;               // the remaining count while units are left
    GameObject* doneMark = nullptr;     // a check mark, shown instead of the count once all are placed
    Image* image = nullptr;             // the swatch
    Toggle* toggle = nullptr;           // switching it on makes this the current colour
    Color countColor = Color::White();  // the count while units are left
    Color spentColor{0, 0, 0, 1};       // the label once none is left (without a check mark)

    int colorID = 0;
    int avaiable() const { return avaiable_; }

    // Takes the colour from the theme's palette, then starts over at four units.
    void SetColor(int id);
    void Reset();
    // true: one unit placed (none below 0); false: one unit given back (none above 4).
    void Use(bool value);

private:
    void ShowCount();
    int avaiable_ = kUnitsPerColor;
};
