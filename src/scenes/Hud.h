// The interface of the scenes, built by code: the play screen's top bar and help row, the tutorial line,
// the level-complete panel, the loading bars, and the small builders they share (labels, pictures,
// rounded buttons that click). Returns the pieces so the scene can wire them to the game.
#pragma once
#include <memory>
#include <string>

#include "art/Icons.h"
#include "art/UiArt.h"
#include "engine/Math.h"
#include "engine/Text.h"
#include "engine/Texture.h"

class Button;
class FinishPanel;
class GameObject;
class Image;
class LevelsCompletePanel;
class PourScoreLine;
class AdvertNotice;
class SaveProblemNotice;
class StarRow;
class RectTransform;
class Slider;

class Hud {
public:
    // ---- builders ----
    // A screen-space canvas drawn at `order`.
    static GameObject* MakeCanvas(const std::string& name, int order);
    // A rectangle at a point anchor of its parent: `anchor` and `pivot` as fractions, `pos` offset.
    static RectTransform* Place(GameObject* obj, Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 pos);
    // A rectangle covering its parent, inset by `inset` on every side.
    static RectTransform* Stretch(GameObject* obj, float inset = 0);
    static Text* Label(GameObject* parent, const std::string& name, const std::string& text, float fontSize,
                       bool bold, Color color, TextAnchor alignment = TextAnchor::MiddleCenter);
    static Image* Picture(GameObject* parent, const std::string& name,
                          const std::shared_ptr<Texture>& texture);
    // A plain rounded rectangle (a pill when the radius is half the height).
    static Image* Rounded(GameObject* parent, const std::string& name, Color color, float radius);
    // A button showing `texture` that answers every press with the click sound.
    static Button* MakeButton(GameObject* parent, const std::string& name,
                              const std::shared_ptr<Texture>& texture);
    // White text over any background: a soft drop shadow and a dark rim keep it readable everywhere.
    static void SoftShadow(Text* t);
    // Gives a pressable element the game's click (ButtonClick).
    static void AddClick(GameObject* obj);
    static Button* RoundButton(GameObject* parent, const std::string& name, IconKind icon,
                               const ButtonColors& colors, const std::string& colorName, float size);

    // ---- the play screen ----
    struct TopBar {
        RectTransform* top = nullptr;
        Text* levelText = nullptr;
        Text* balanceText = nullptr;
        Button* replayBtn = nullptr;
        Button* settingsBtn = nullptr;
        Button* shopBtn = nullptr;
        GameObject* shopBadge = nullptr;  // the dot the shop's badge lights
        Button* levelsBtn = nullptr;      // opens the level list
        GameObject* hardBadge = nullptr;  // "HARD" under the level line
    };
    static TopBar BuildTopBar(GameObject* canvas);

    struct HelpRow {
        Button* rewindBtn = nullptr;
        Text* rewindText = nullptr;
        GameObject* rewindAdsObj = nullptr;
        Button* moreTubeBtn = nullptr;
        GameObject* moreTubeAdsObj = nullptr;
        Text* dropCountText = nullptr;
        Image* dropIcon = nullptr;
        Button* hintBtn = nullptr;
        Text* hintPriceText = nullptr;
        GameObject* hintPriceIcon = nullptr;
        Button* dailyBtn = nullptr;  // opens the daily puzzle; its dot and streak pill are set up on it
    };
    static HelpRow BuildHelpRow(GameObject* canvas);

    static Text* BuildTutorialText(GameObject* canvas);

    struct Notice {
        GameObject* root = nullptr;
        Text* text = nullptr;
    };
    // The calm card that says the board can no longer be won; hidden.
    static Notice BuildDeadEndNotice(GameObject* canvas);

    struct FinishCard {
        FinishPanel* panel = nullptr;
        Text* praise = nullptr;
        PourScoreLine* pourLine = nullptr;
        StarRow* stars = nullptr;
    };
    // The level-complete panel, hidden, on a canvas of its own.
    static FinishCard BuildFinishPanel(GameObject* canvas);

    // The screen after the last level (message and a picker to play any level again), hidden, on the
    // panel canvas; `listBtn` receives its button to the level list.
    static LevelsCompletePanel* BuildLevelsCompletePanel(GameObject* canvas, Button** listBtn = nullptr);

    // The line that tells, once, that progress cannot be saved and why; hidden until then.
    static SaveProblemNotice* BuildSaveNotice(GameObject* canvas);
    // The short line that tells why a help asked for a video did nothing (over every panel).
    static AdvertNotice* BuildAdvertNotice(GameObject* canvas);

    // A progress bar (track and glossy fill) centred `y` canvas pixels from the centre of `canvas`.
    static Slider* BuildProgressBar(GameObject* canvas, const std::string& name, float y);
};
