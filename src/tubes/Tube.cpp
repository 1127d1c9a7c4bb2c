// The tube: its status and rule (through TubeRules), incoming pours and completion, the tap, the reset
// into its pool, the pour animation with its stream and fill, and the level water drawn every frame.
#include "tubes/Tube.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "currency/WaterDropCollect.h"
#include "engine/Collider2D.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/SortingGroup.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "tubes/PourPace.h"
#include "tubes/TubeFinish.h"
#include "tubes/WaterBody.h"

// Everything one pour shares between its steps; several pours may run at once, each with its own.
struct Tube::PourContext {
    // A handle, because the receiver may be gone by the time the flight or the tilt asks for it;
    // each step looks it up again and tests the result.
    Handle<Tube> targetTube;
    int amount = 0;
    int giverEmpty = 0;  // the giver's free slots when the pour began
    int color = -1;      // the colour poured
    int giverTopLevel = 0;
    // The receiver's reserved slots, lowest first. startTilt wraps them in handles before the
    // fill, which runs over many frames.
    std::vector<WaterLayer*> fillLayers;
    Vec2 topPos{};
    Vec2 direction{};
    float pace = 1;  // the "Fast pours" factor when the pour began: tilt and fill keep it to the end
};

namespace {
// Keeps an index inside the four-entry angle tables: a count of 4 reads the last entry and -1 the
// first.
int Clamp03(int i) {
    return std::clamp(i, 0, 3);
}
}  // namespace

// ---- model ---------------------------------------------------------------------------------

void Tube::SetID(int value) {
    id = value;
}

void Tube::AddWater(int colorID, int yID) {
    // A slot number outside 0 to 3, or a slot without a layer, is ignored without a message.
    if (yID < 0 || yID > 3 || !waterLayers[yID]) return;
    waterLayers[yID]->SetData(colorID);
}

std::array<int, 4> Tube::Slots() const {
    std::array<int, 4> slots{};
    for (int i = 0; i < 4; ++i) {
        const WaterLayer* layer = waterLayers[i];
        // The target volume decides, not the height drawn now, so a reserved slot counts as filled
        // before its water has risen.
        slots[i] = layer && layer->targetVolume >= 1 ? layer->colorID : TubeRules::kNoColor;
    }
    return slots;
}

std::array<int, 4> Tube::ModelSlots() const {
    // The two answers differ during a pour: the board has already moved the units, while the
    // giver's drawn slots hold them until endPour.
    if (session && id >= 0 && id < session->tubeCount()) return session->board().tube(id);
    return Slots();
}

void Tube::GetCurrentStatus() {
    // empty, topColor and topLevel are only a copy taken here. They go stale when the board or the
    // layers change, so code that changes either calls this again.
    const TubeStatus s = TubeRules::ComputeStatus(ModelSlots());
    empty = s.empty;
    topColor = s.topColor;
    topLevel = s.topLevel;
}

int Tube::PourableAmount(Tube* targetTube) {
    if (!targetTube) return 0;
    GetCurrentStatus();
    targetTube->GetCurrentStatus();
    // Only tubes of the same session can be judged by its board. Otherwise the plain rule works on
    // the two statuses refreshed just above.
    if (session && session == targetTube->session) return session->PourableAmount(id, targetTube->id);
    return TubeRules::PourableAmount(status(), targetTube->status());
}

std::vector<WaterLayer*> Tube::PrepareToFill(int colorID, int amount) {
    // The drawn slots just above the drawn water; the session's board already holds the pour or
    // takes it next.
    const int drawnEmpty = TubeRules::ComputeStatus(Slots()).empty;
    fillAmount = amount;
    // Counts one incoming pour, and FillFinish takes it off again. Several pours may be on their
    // way to this tube at once.
    ++_busy;
    std::vector<WaterLayer*> layers;
    // Slot 0 is the top, so the walk goes upwards from the water: with 3 drawn empty slots and an
    // amount of 2 it reserves slot 2, then slot 1. The order matters, since fillRoutine fills the
    // layers as listed.
    for (int i = drawnEmpty - 1; i >= drawnEmpty - amount && i >= 0; --i) {
        if (!waterLayers[i]) continue;
        waterLayers[i]->Prepare(colorID);
        layers.push_back(waterLayers[i]);
    }
    GetCurrentStatus();
    return layers;
}

void Tube::FillFinish() {
    if (sortingGroup) sortingGroup->sortingOrder = originOrder;
    --_busy;
    // Only the last incoming pour may judge completion. With two on the way, the first brings the
    // count from 2 to 1 and stops here.
    if (_busy > 0) return;
    _busy = 0;
    // Judged by the board or the reserved slots, so it does not matter if the drawn water is still
    // a little short of the top.
    SetTotalFinish(TubeRules::IsComplete(ModelSlots()));
    GetCurrentStatus();
}

void Tube::SetTotalFinish(bool value) {
    _totalFinish = value;
    // Passing false only clears the flag. Each call with true runs the whole celebration again, so
    // call it once per completion.
    if (!value) return;

    // A complete tube holds a single colour, so the top slot speaks for all four.
    const int color = waterLayers[0] ? waterLayers[0]->colorID : -1;
    // Without a drop collector in the scene every colour counts as new and no drop is released.
    WaterDropCollect* collector = WaterDropCollect::instance();
    if (!collector || collector->CollectColor(color)) StartCoroutine(dropRoutine());
    if (!finishPSs.empty()) {
        ParticleSystem* ps = finishPSs[Random::Range(0, static_cast<int>(finishPSs.size()))];
        if (ps) ps->Play();
    }
    if (SoundManager* sound = SoundManager::instance()) {
        if (finishClip) sound->PlaySfx(finishClip, 0.1f);
        sound->Vibrate(9);
    }
    if (finish) finish->Celebrate();
}

Routine Tube::dropRoutine() {
    float rest = 0.5f;
    while (true) {
        rest -= Time::deltaTime;
        if (rest <= 0) break;
        co_await NextFrame();
    }
    // The wait comes before each drop: after the half second of rest, the four drops leave at
    // about 0.55, 0.60, 0.65 and 0.70 seconds.
    for (int i = 0; i < 4; ++i) {
        co_await Wait(waterDropDelay);
        // Looked up anew for each drop, because the collector may disappear during the waits.
        if (WaterDropCollect* collector = WaterDropCollect::instance()) {
            const GameObject* from = graphics ? graphics : gameObject();
            collector->Generate(from->transform().position().xy());
        }
    }
}

void Tube::OnMouseDown() {
    // A press on a UI element lying over the tube must not also count as a tap on the tube.
    if (EventSystem::IsPointerOverUI()) return;
    GetCurrentStatus();
    if (onTapped) onTapped(this);
}

void Tube::stopPourSound() {
    if (AudioSource* source = rotAS.get();
        source && source->isPlaying() && _rotClip && source->clip.get() == _rotClip)
        source->Stop();
    rotAS.reset();
    _rotClip = nullptr;
}

void Tube::Reset() {
    stopPourSound();
    // Back in its pool the tube shows no board and reports to no one, until it is taken again.
    session.reset();
    onTapped = nullptr;
    onPourEnded = nullptr;
    onRested = nullptr;
    plusOrder = nullptr;

    // This stops the fills this tube runs for its receivers. A fill rising in this tube runs on
    // its giver, and ends by itself once the layers below are emptied.
    StopAllCoroutines();
    tweener.Kill();
    rotTweener.Kill();
    tweener2.Kill();

    if (wave && wave->gameObject()->parent()) wave->gameObject()->parent()->SetActive(false);
    waveAppear = false;
    // A fill cut short leaves nothing rising: a reused tube must not greet its new level with a wave.
    filling = false;
    totalVolume = prevTotalVolume = 0;
    if (coll) coll->SetEnabled(true);

    transform().SetPosition({idlePos.x, idlePos.y, 0});
    transform().SetRotation(0);
    transform().SetLocalScale({1, 1, 1});  // a tube cut short while growing in comes back whole
    setStreamShown(false);

    _busy = 0;
    _pouring = 0;
    if (sortingGroup) sortingGroup->sortingOrder = originOrder;
    SetTotalFinish(false);

    for (WaterLayer* layer : waterLayers)
        if (layer) layer->PourOut();
    GetCurrentStatus();

    gameObject()->SetActive(false);
}

// ---- layout --------------------------------------------------------------------------------

void Tube::AnchorThePosition() {
    // Lift, return and incoming flights are all measured from idlePos, so call this while the tube
    // stands in its resting place, not in the middle of a move.
    idlePos = transform().position().xy();
}

void Tube::SetOrder(int order) {
    // originOrder is the order the tube goes back to after a pour; changing only the sorting group
    // would be undone by the next return.
    originOrder = order;
    if (sortingGroup) sortingGroup->sortingOrder = order;
}

// ---- pour animation ------------------------------------------------------------------------

void Tube::Prepare() {
    tweener.Kill();
    // The goal is half a unit above idlePos, not above the present position, so repeated calls do
    // not make the tube climb. It takes 0.25 seconds, or 0.125 with fast pours.
    tweener = Tween::Move(gameObject(), Vec3(idlePos + Vec2{0, 0.5f}), 0.25f / PourPace::Factor())
                  .SetEase(Ease::InOutQuad);
    GetCurrentStatus();
}

void Tube::ReturnToIdle(float delay) {
    // Ends the giver's own busy mark, set in TranslateWater, and the next line makes the tube
    // tappable again before it has arrived.
    _busy = 0;
    if (coll) coll->SetEnabled(true);
    const float pace = PourPace::Factor();
    const float d = Vec2::Distance(transform().position().xy(), idlePos);
    // Longer ways take slightly longer: from 4 units away it is 4 * 0.025 + 0.3 = 0.4 seconds, or
    // 0.2 with fast pours.
    const float duration = (d * 0.025f + 0.3f) / pace;
    delay /= pace;
    setStreamShown(false);

    tweener.Kill();
    tweener = Tween::Move(gameObject(), Vec3(idlePos), duration).SetEase(Ease::InOutQuad).SetDelay(delay);
    // Two turns on one tube would fight over its rotation; the newest one wins.
    rotTweener.Kill();
    Handle<Tube> self(this);
    // Move and turn share duration and delay, so the end of the turn also marks the arrival. Only
    // then does the drawing order drop back; until then the tube stays in front of those it
    // passes.
    rotTweener =
        Tween::Rotate(gameObject(), 0, duration).SetEase(Ease::InOutQuad).SetDelay(delay).OnComplete([self] {
            Tube* t = self.get();
            if (!t) return;
            if (t->sortingGroup) t->sortingGroup->sortingOrder = t->originOrder;
            if (t->onRested) t->onRested();
        });
}

void Tube::getTopAndBotPos(Tube* target) {
    const float targetX = target ? target->transform().position().x : 0.0f;
    bool clockwise;
    // The sign of the receiver's x picks the side: right of the centre turns clockwise, left of it
    // counterclockwise. For a receiver at exactly 0 the giver's own place decides, so a giver at x
    // = 1.5 turns counterclockwise.
    if (targetX > 0)
        clockwise = true;
    else if (targetX < 0)
        clockwise = false;
    else
        clockwise = !(transform().position().x > targetX);
    const int side = clockwise ? 0 : 1;
    // A side without a marker keeps the lip or foot used before, which Awake set at least to the
    // tube itself.
    top = tops[side] ? tops[side] : top;
    bottom = bottoms[side] ? bottoms[side] : bottom;
    rotateDirection = clockwise ? -1 : 1;
}

void Tube::TranslateWater(Tube* targetTube, int amount) {
    if (!targetTube || amount < 1) return;
    _busy = 1;
    const int stacked = plusOrder ? plusOrder() : 0;
    // Puts the giver above its receiver and above other pours in flight: a receiver at order 3
    // with one pour counted gives 3 + 1 + 1 = 5.
    if (sortingGroup) sortingGroup->sortingOrder = targetTube->originOrder + stacked + 1;

    // Status, colour and empty count must be copied before recordToHistory, because from then on
    // the board has taken the units away and a refresh would give different values.
    GetCurrentStatus();
    auto pour = std::make_shared<PourContext>();
    pour->targetTube = targetTube;
    pour->amount = amount;
    pour->giverEmpty = empty;
    pour->color = topColor;
    pour->giverTopLevel = topLevel;
    pour->pace = PourPace::Factor();
    _pouring = amount;
    // Reserve first, record second: recordToHistory ends by refreshing the receiver, whose empty
    // count then includes this pour.
    pour->fillLayers = targetTube->PrepareToFill(topColor, amount);
    recordToHistory(targetTube, amount);

    tweener.Kill();
    // Sets the lip and rotateDirection, which the angle and the landing point below depend on.
    getTopAndBotPos(targetTube);
    const float a = startWateringAngles[Clamp03(pour->giverEmpty)] * static_cast<float>(rotateDirection);
    const float rad = a * kDeg2Rad;
    const float dir = static_cast<float>(rotateDirection);
    // The pouring place is taken from the receiver's resting position, so a receiver that is
    // lifted or moving does not shift it. A 60 degree clockwise start lands about 0.29 to the left
    // and 2.5 above.
    const Vec2 p =
        targetTube->idlePos + Vec2{std::cos(rad) * dir * 0.575f, std::sin(rad) * dir * 0.575f + 2.0f};
    const float duration = (Vec2::Distance(transform().position().xy(), p) * 0.025f + 0.35f) / pour->pace;
    // No taps on a tube in flight; ReturnToIdle switches the collider back on.
    if (coll) coll->SetEnabled(false);

    rotTweener.Kill();
    rotTweener = Tween::Rotate(gameObject(), a, duration).SetEase(Ease::InOutQuart);
    Handle<Tube> self(this);
    // The end of the move starts the tilt. The turn lasts equally long, so the tube arrives at its
    // starting angle.
    tweener = Tween::Move(gameObject(), Vec3(p), duration).SetEase(Ease::InOutQuart).OnComplete([self, pour] {
        if (Tube* t = self.get()) t->startTilt(pour);
    });
}

void Tube::startTilt(const std::shared_ptr<PourContext>& pour) {
    Tube* target = pour->targetTube.get();
    if (!target) return;
    // The lip's position now is the fixed pivot of the whole tilt; updateTilt keeps bringing the
    // lip back to it.
    pour->topPos = top ? top->transform().position().xy() : transform().position().xy();
    // The final angle depends on how empty the giver will be: 1 empty slot and 2 units poured
    // leave 3 empty, which reads entry 2.
    const float d =
        dryAngles[Clamp03(pour->amount + pour->giverEmpty - 1)] * static_cast<float>(rotateDirection);

    std::vector<Handle<WaterLayer>> layers(pour->fillLayers.begin(), pour->fillLayers.end());
    // The fill runs as a routine of the giver and gets the pace stored with the pour, so a switch
    // flipped on the way cannot pull fill and tilt apart.
    StartCoroutine(fillRoutine(Handle<Tube>(target), std::move(layers), pour->pace));

    const Color c = WaterLayer::ColorFor(pour->color);
    if (target->wave) target->wave->color = c;
    if (waterLine) {
        waterLine->color = c;
        // One below the receiver, so the stream is drawn behind its glass.
        waterLine->sortingOrder = target->originOrder - 1;
    }
    placeStream(pour->topPos, target);
    setStreamShown(true);

    if (!rotClips.empty()) {
        if (SoundManager* sound = SoundManager::instance()) {
            const auto& clip = rotClips[Random::Range(0, static_cast<int>(rotClips.size()))];
            AudioSource* source = clip ? sound->PlaySfx(clip, 0) : nullptr;
            rotAS = source;
            _rotClip = source ? clip.get() : nullptr;
            if (source) {
                // Start where the receiver's fill begins: the clip is the sound of filling a whole tube.
                const int filled = std::clamp(4 - target->empty - pour->giverTopLevel, 0, 3);
                // Each unit is a quarter of the clip, so a filled count of 2 starts it half way
                // through.
                source->SetTime(clip->length() * static_cast<float>(filled) * 0.25f);
            }
        }
    }

    rotTweener.Kill();
    Handle<Tube> self(this);
    // Two units at 0.45 seconds each tilt for 0.9 seconds, or 0.45 with fast pours. The linear
    // ease matters: fillRoutine derives its speed from the same time per level and pace, so both
    // advance together.
    rotTweener =
        Tween::Rotate(gameObject(), d, oneLevelFillTime * static_cast<float>(pour->amount) / pour->pace)
            .SetEase(Ease::Linear)
            .OnUpdate([self, pour] {
                if (Tube* t = self.get()) t->updateTilt(pour);
            })
            .OnComplete([self, pour] {
                if (Tube* t = self.get()) t->endPour(pour);
            });
}

void Tube::updateTilt(const std::shared_ptr<PourContext>& pour) {
    // Turn about the lip: whatever the rotation did to the lip, put it back where the tilt began.
    const Vec2 lip = top ? top->transform().position().xy() : pour->topPos;
    // The vector from lip to tube origin under the new rotation. Added to the pivot, it undoes the
    // drift: if the turn carried the lip 0.1 to the right, the tube moves 0.1 to the left.
    pour->direction = transform().position().xy() - lip;
    const Vec2 p = pour->topPos + pour->direction;
    transform().SetPosition({p.x, p.y, 0});
    placeStream(pour->topPos, pour->targetTube.get());
}

void Tube::placeStream(Vec2 lip, Tube* receiver) {
    if (!waterLine) return;
    Transform& t = waterLine->transform();
    t.SetPosition({lip.x, lip.y, 0});
    t.SetRotation(0);
    const float bottomY = receiver && receiver->bottom ? receiver->bottom->transform().position().y : lip.y;
    // The stream reaches from the lip to the receiver's foot. Without a receiver, or with a foot
    // above the lip, the length is 0 and never negative.
    waterLine->size = {kStreamWidth, std::max(0.0f, lip.y - bottomY)};
}

void Tube::setStreamShown(bool shown) {
    if (waterLine) waterLine->SetEnabled(shown);
}

void Tube::endPour(const std::shared_ptr<PourContext>& pour) {
    // Uses the count stored at the start, because the field may already follow the board. With 1
    // empty slot and 2 units poured, slots 1 and 2 are emptied.
    for (int i = pour->giverEmpty; i < pour->giverEmpty + pour->amount && i < 4; ++i)
        if (i >= 0 && waterLayers[i]) waterLayers[i]->PourOut();
    _pouring = 0;
    if (session) session->EndPour(id);
    // A tube that has just given water away cannot be complete.
    SetTotalFinish(false);
    GetCurrentStatus();
    // The receiver settles, and may celebrate, before the giver is sent home and before
    // onPourEnded tells the listeners.
    if (Tube* target = pour->targetTube.get()) target->FillFinish();
    ReturnToIdle(0.1f);
    if (onPourEnded) onPourEnded();
    stopPourSound();
}

void Tube::FillTarget(Tube* targetTube, std::vector<WaterLayer*> layers) {
    std::vector<Handle<WaterLayer>> handles(layers.begin(), layers.end());
    // Fills without flight or tilt, at the present pace. It does not call FillFinish, so a caller
    // that reserved the layers with PrepareToFill has to release the receiver itself.
    StartCoroutine(fillRoutine(Handle<Tube>(targetTube), std::move(handles), PourPace::Factor()));
}

// The arguments are taken by value because the routine goes on after its caller has returned.
Routine Tube::fillRoutine(Handle<Tube> targetTube, std::vector<Handle<WaterLayer>> layers, float pace) {
    const float speed = pace / oneLevelFillTime;
    for (const Handle<WaterLayer>& h : layers) {
        if (WaterLayer* layer = h.get()) layer->Fill(speed);
        while (true) {
            WaterLayer* layer = h.get();
            // A slot emptied under the fill (its tube was reset) will never rise: move on.
            if (!layer || layer->targetVolume < 1 || layer->currentVolume() >= 1) break;
            // Set again every frame: when two fills share a receiver, the first to end clears the
            // flag and the other raises it again.
            if (Tube* t = targetTube.get()) t->Filling(true);
            co_await NextFrame();
        }
    }
    if (Tube* t = targetTube.get()) {
        t->Filling(false);
        t->GetCurrentStatus();
    }
}

void Tube::Filling(bool value) {
    filling = value;
}

void Tube::recordToHistory(Tube* targetTube, int amount) {
    // The session takes the pour: its board counts it from now on and its history keeps the record.
    // A tube on its own keeps no history.
    if (!session || session != targetTube->session) return;
    const std::optional<History> record = session->BeginPour(id, targetTube->id);
    // Only a warning: the animation goes on with the amount it was given.
    if (!record || static_cast<int>(record->giver.size()) != amount)
        Log::Warning("tube " + std::to_string(id) + ": the board does not allow the pour being drawn");
    targetTube->GetCurrentStatus();
}

// ---- water ---------------------------------------------------------------------------------

void Tube::Awake() {
    top = tops[0] ? tops[0] : gameObject();
    bottom = bottoms[0] ? bottoms[0] : gameObject();
    for (WaterLayer* layer : waterLayers) {
        if (!layer) continue;
        // A layer that already has a tube keeps it; the others must get theirs before
        // SetupFromTube.
        if (!layer->tube) layer->tube = this;
        layer->SetupFromTube();
    }
    waterBehaves();
}

void Tube::LateUpdate() {
    waterBehaves();
    updateWave();
}

void Tube::waterBehaves() {
    t_depth = 0;
    const float a = std::fabs(transform().rotation());
    // Folds the rotation into a lean of 0 to 180 degrees without a side: both 330 and -30 become
    // 30.
    angle = a > 180.0f ? 360.0f - a : a;
    const float bottomY = bottom ? bottom->transform().position().y : transform().position().y - 4.0f;
    // From the lowest slot up, because each band needs the depth of the water already beneath it.
    for (int i = 3; i >= 0; --i)
        if (waterLayers[i]) t_depth += waterLayers[i]->Rotate(angle, bottomY, t_depth);
    if (body) body->Shade(waterLayers);
}

void Tube::updateWave() {
    totalVolume = 0;
    for (const WaterLayer* layer : waterLayers)
        if (layer) totalVolume += layer->currentVolume();
    if (!wave) return;
    GameObject* holder = wave->gameObject()->parent();
    if (!holder) return;

    // The wave rides the surface of water that rose. Water taken away under it (a rewind, or a pour
    // out of a tube whose wave is still settling) would leave it floating over nothing: it goes too.
    if (!filling && totalVolume < prevTotalVolume - 1e-3f) {
        // The lower level becomes the new mark; without this, the same loss would be detected
        // again in the next frame.
        prevTotalVolume = totalVolume;
        if (holder->activeSelf() || waveAppear) {
            tweener2.Kill();
            waveAppear = false;
            holder->SetActive(false);
        }
        return;
    }

    if (waveAppear) {
        // No change since the last recorded level means the water has stopped rising, so the wave
        // sinks and its holder is hidden at the end. This test has to come before the mark is
        // updated below, or it would succeed every frame.
        if (prevTotalVolume == totalVolume) {
            waveAppear = false;
            tweener2.Kill();
            Handle<Tube> self(this);
            Handle<GameObject> holderHandle(holder);
            tweener2 = Tween::LocalMoveY(wave->gameObject(), -0.05f, 0.69f)
                           .OnUpdate([self, holderHandle] {
                               Tube* t = self.get();
                               GameObject* h = holderHandle.get();
                               if (!t || !h) return;
                               // The wave keeps drifting sideways while it sinks.
                               t->waveLocalPos.x += 2.0f * Time::deltaTime;
                               h->transform().SetLocalPosition(Vec3(t->waveLocalPos));
                           })
                           .OnComplete([holderHandle] {
                               if (GameObject* h = holderHandle.get()) h->SetActive(false);
                           });
            return;
        }
        // The holder's height is counted from the full level: a volume of 4 gives 0, a volume of
        // 2.5 gives -1.5.
        waveLocalPos.y = totalVolume - 4.0f;
        waveLocalPos.x += waveSpeed * Time::deltaTime;
        holder->transform().SetLocalPosition(Vec3(waveLocalPos));
    }

    if (filling && totalVolume != prevTotalVolume) {
        prevTotalVolume = totalVolume;
        if (!waveAppear) {
            holder->SetActive(true);
            waveAppear = true;
            waveSpeed = Random::Range(2.5f, 3.0f);
            tweener2.Kill();
            tweener2 = Tween::LocalMoveY(wave->gameObject(), 0.04f, 0.5f);
            const float r = Random::Range(0.0f, 0.5f);
            // The last factor is the water that stood here before this fill, as empty already
            // includes the reserved slots: 1 empty and 2 incoming leave 4 - 1 - 2 = 1. A tube that
            // was empty starts its wave at 0.
            waveLocalPos = {r * waveSpeed * oneLevelFillTime * static_cast<float>(4 - empty - fillAmount),
                            totalVolume - 4.0f};
            holder->transform().SetLocalPosition(Vec3(waveLocalPos));
        }
    }
}
