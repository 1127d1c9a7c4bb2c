// The level-complete panel: the drops the level earned, the x4 bonus behind a rewarded video, and the
// button that moves on, revealed after a short delay.
#pragma once
#include <functional>
#include <memory>

#include "core/AdvertAnswer.h"
#include "core/CallbackEvent.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

class AudioClip;
class Button;
class RectTransform;
class Text;

class FinishPanel : public Component {
public:
    // Sizes the two buttons grow to, in reference pixels.
    static constexpr float kX4Width = 390, kX4Height = 200;
    static constexpr float kNextWidth = 200, kNextHeight = 200;

    // ---- design time ----
    std::shared_ptr<AudioClip> x4Clip;
    Text* waterDropText = nullptr;
    Button* x4Btn = nullptr;
    Button* nextBtn = nullptr;
    CallbackEvent openEvt;
    // The panel pops from this scale to full size when it opens, on real time (1: it just appears).
    float appearScale = 1.0f;
    float appearSeconds = 0.25f;
    // Where the next button stands below the bonus button, and alone when there is no offer, so the
    // card never shows a hole (design time; off: the button stays where the scene put it).
    bool placeNextButton = false;
    Vec2 nextPosWithOffer{}, nextPosAlone{};
    // The card is as tall as what it shows: with the bonus button or without it (design time; no card:
    // nothing is resized).
    RectTransform* card = nullptr;
    Vec2 cardSizeWithOffer{}, cardSizeAlone{};
    // Names the level just completed ("LEVEL 12") beside the praise line; optional.
    Text* levelText = nullptr;
    // Told when the bonus video was not there or was closed before its reward.
    AdvertAnswered advertAnswered;
    // Told the level's new total once the bonus is paid, so the board's drop counter says the same.
    std::function<void(int)> bonusShown;
    // How long the card takes to close up round what is left once the bonus button has gone.
    float closeUpSeconds = 0.25f;

    void Show(int waterDropCollectAmount, bool x4Offer);
    void _x4();
    // Hides the panel (the next button does this before the next level loads).
    void Close();
    int collectAmount() const { return _collectAmount; }

private:
    Routine showing(bool x4Offer);
    void payBonus();
    void closeUp();
    int _collectAmount = 0;
    // Paid in this opening, shared with every reward requested in it: a second reward, early or late,
    // must not pay again.
    std::shared_ptr<bool> _bonusPaid = std::make_shared<bool>(false);
    // Counts openings, so a reward that arrives after the panel opened again is not paid to the new one.
    int _opening = 0;
    // The bonus was paid while the showing routine still waited to bring in the next button.
    bool _offerDone = false;
};
