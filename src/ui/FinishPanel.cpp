// The level-complete panel. The play controller has already paid the level's drops when it opens;
// the bonus video pays three times as much again, once per opening.
#include "ui/FinishPanel.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "audio/SoundManager.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "levels/DataManager.h"
#include "play/GamePlay.h"
#include "puzzle/DifficultyCurve.h"
#include "services/ads/BridgeController.h"

namespace {
constexpr float kFirstWait = 0.5f;
constexpr float kOfferWait = 2.5f;
constexpr float kGrowSeconds = 0.25f;
constexpr float kPulseSeconds = 0.3f;
constexpr float kPulseScale = 2.0f;
// Same tolerance as the engine's timed waits, so a wait of whole frames ends on its last frame.
constexpr double kWaitTolerance = 1e-6;

void SetShown(Button* button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}

// The button's picture starts at no size and pops out to its full size.
void GrowIn(Button* button, float width, float height) {
    if (!button) return;
    RectTransform* rt = nullptr;
    if (auto* image = button->GetComponent<Image>()) rt = image->rectTransform();
    if (!rt) rt = button->GetComponent<RectTransform>();
    if (rt) rt->SetSize({0, 0});
    button->gameObject()->SetActive(true);
    if (rt) RectTransform::DOSizeDelta(rt, {width, height}, kGrowSeconds).SetEase(Ease::OutBack);
}
}  // namespace

void FinishPanel::Show(int waterDropCollectAmount, bool x4Offer) {
    _collectAmount = waterDropCollectAmount;
    _bonusPaid = std::make_shared<bool>(false);
    _offerDone = false;
    ++_opening;
    if (waterDropText) {
        waterDropText->text = std::to_string(_collectAmount);
        waterDropText->transform().SetLocalScale({1, 1, 1});
    }
    gameObject()->SetActive(true);
    if (appearScale != 1.0f) {
        transform().SetLocalScale({appearScale, appearScale, 1});
        Tween::Scale(gameObject(), Vec3{1, 1, 1}, appearSeconds).SetEase(Ease::OutBack).SetUpdate(true);
    }
    if (DataManager::StoredCurrentLevel() > 2) openEvt.Invoke();
    if (placeNextButton && nextBtn)
        if (auto* rt = nextBtn->GetComponent<RectTransform>())
            rt->anchoredPosition = x4Offer ? nextPosWithOffer : nextPosAlone;
    if (card) card->sizeDelta = x4Offer ? cardSizeWithOffer : cardSizeAlone;
    if (levelText) {
        // The level just played; without a play controller (tools, tests) the store has already
        // counted it, so its current level is that level's number.
        const GamePlay* play = GamePlay::instance();
        if (play && play->level < 0)
            levelText->text = "DAILY PUZZLE";  // no level of the library
        else {
            const int won = play ? play->level : DataManager::StoredCurrentLevel() - 1;
            levelText->text = "LEVEL " + std::to_string(won + 1) +
                              (DifficultyCurve::IsPeak(won) ? " \u00b7 HARD LEVEL BEATEN" : "");
        }
    }
    StopAllCoroutines();
    StartCoroutine(showing(x4Offer));
}

void FinishPanel::Close() {
    StopAllCoroutines();
    gameObject()->SetActive(false);
}

Routine FinishPanel::showing(bool x4Offer) {
    SetShown(x4Btn, false);
    SetShown(nextBtn, false);
    // The panel's clock runs from the frame it opened in: that frame's time counts toward the first
    // wait, and what a wait overshoots counts toward the next one.
    double left = kFirstWait - (World::Get().inFrame() ? Time::deltaTime : 0.0);
    while (left > kWaitTolerance) {
        co_await NextFrame();
        left -= Time::deltaTime;
    }
    if (x4Offer) {
        // A bonus already paid in this opening keeps its button hidden.
        if (!*_bonusPaid) GrowIn(x4Btn, kX4Width, kX4Height);
        left += kOfferWait;
        while (left > kWaitTolerance && !_offerDone) {
            co_await NextFrame();
            left -= Time::deltaTime;
        }
    }
    GrowIn(nextBtn, kNextWidth, kNextHeight);
}

void FinishPanel::_x4() {
    auto* bridge = Tovrin::Bridge::BridgeController::instance();
    if (!bridge) return;
    // The reward may come frames later: the scene may be gone by then, or the panel open for another
    // level. What the video pays is fixed now, and paid once for this opening whenever it arrives.
    Handle<FinishPanel> self(this);
    const int opening = _opening;
    const int bonus = static_cast<int>(std::min<int64_t>(3LL * _collectAmount, INT32_MAX));
    std::shared_ptr<bool> paid = _bonusPaid;
    const CallbackEvent reward([self, opening, bonus, paid] {
        if (*paid) return;
        FinishPanel* panel = self.get();
        if (panel && panel->_opening == opening) return panel->payBonus();
        // Late: the panel shows another level now, so nothing on it changes; the balance still gets
        // what the player watched the video for.
        *paid = true;
        DataManager* data = DataManager::instance();
        Prefs::Batch batch;
        const bool applied = data && data->AddWaterDrop(bonus);
        Log::Info("finish panel: a bonus for an earlier level arrived late; " +
                  (applied ? "paid " + std::to_string(bonus) + " drops" : std::string("could not be paid")));
    });
    AskRewarded([&](const CallbackEvent& closed) { return bridge->ShowRewardedAd(reward, closed); },
                advertAnswered);
}

// Without the bonus button the card is the one a level without the offer shows: it shrinks round what
// is left and the next button glides up into the bonus button's place (or comes in there at once).
void FinishPanel::closeUp() {
    _offerDone = true;
    if (card) RectTransform::DOSizeDelta(card, cardSizeAlone, closeUpSeconds).SetEase(Ease::OutQuad);
    if (placeNextButton && nextBtn)
        if (auto* rt = nextBtn->GetComponent<RectTransform>()) {
            if (nextBtn->gameObject()->activeSelf())
                RectTransform::DOAnchorPos(rt, nextPosAlone, closeUpSeconds).SetEase(Ease::OutQuad);
            else
                rt->anchoredPosition = nextPosAlone;  // it grows in there
        }
}

void FinishPanel::payBonus() {
    if (*_bonusPaid) return;
    *_bonusPaid = true;
    SetShown(x4Btn, false);
    closeUp();
    const long long total = 4LL * _collectAmount;
    if (waterDropText) waterDropText->text = std::to_string(total);
    if (bonusShown) bonusShown(static_cast<int>(std::min<long long>(total, INT32_MAX)));
    // Widened so an absurd amount is refused by the balance rather than wrapping round.
    _collectAmount = static_cast<int>(std::min<int64_t>(3LL * _collectAmount, INT32_MAX));
    if (DataManager* data = DataManager::instance()) {
        Prefs::Batch bonus;  // with whatever else a bonus comes to store later
        data->AddWaterDrop(_collectAmount);
    }
    if (SoundManager* sound = SoundManager::instance()) sound->PlaySfx(x4Clip, 0);
    if (waterDropText) {
        GameObject* textObj = waterDropText->gameObject();
        Handle<GameObject> h(textObj);
        Tween::Scale(textObj, kPulseScale, kPulseSeconds).SetEase(Ease::OutQuart).OnComplete([h] {
            if (GameObject* o = h.get()) Tween::Scale(o, 1.0f, kPulseSeconds).SetEase(Ease::InQuad);
        });
    }
}
