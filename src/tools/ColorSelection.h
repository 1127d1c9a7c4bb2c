// The level editor's palette: one button per colour of the theme's palette, the colour being painted,
// the units of each colour still to place, and the completeness rule behind the save button.
#pragma once
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/World.h"
#include "tools/SelectColorBtn.h"

class GameObject;
class Text;

class ColorSelection : public Singleton<ColorSelection> {
public:
    // ---- design time ----
    Prefab<SelectColorBtn> originBtn;  // builds one button under `btnParent`, its toggle wired
    GameObject* btnParent = nullptr;
    Text* currentText = nullptr;  // names the colour being painted and what is left of it
    std::vector<std::string> colorNames;

    // ---- working state ----
    std::vector<SelectColorBtn*> selectColorBtns;  // index = colour id
    SelectColorBtn* currentColorBtn() const { return currentColorBtn_; }
    int currentColorID() const { return currentColorID_; }

    void Awake() override;
    void Start() override;
    // Left and Right pick the previous or next offered colour.
    void Update() override;

    // All counts back to four; only the first `tubeCount` colours offered; the first one picked.
    void TubeCountChange();
    void _SelectColor(SelectColorBtn* colorBtn);
    void UsedColor(int colorID);
    void Paint();
    void UnPaint(int colorID);
    // The save button is interactable exactly when the level is complete.
    void CheckFinishPaint();
    void _reset();
    void SetData(int colorCount);
    bool CanPaint() const;
    // Every offered colour has all four units placed.
    bool AllPlaced() const;

private:
    void SwitchOn(SelectColorBtn* btn);
    void ShowCurrent();
    SelectColorBtn* currentColorBtn_ = nullptr;
    int currentColorID_ = 0;
};
