// A glass tube of four slots: status and pour rule, reserving and settling incoming pours, completion
// and its rewards, the pour animation (lift, flight, tilt about the lip, return) and the level water.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "puzzle/TubeRules.h"
#include "session/PlaySession.h"
#include "tubes/WaterLayer.h"

class AudioClip;
class Collider2D;
class GameObject;
class ParticleSystem;
class SortingGroup;
class SpriteRenderer;
class TubeFinish;
class WaterBody;

class Tube : public Component {
public:
    // ---- design time ----
    float width = 1.16f;
    float oneLevelFillTime = 0.45f;
    std::array<WaterLayer*, 4> waterLayers{};
    GameObject* graphics = nullptr;   // the tube picture; drops start from it
    GameObject* waterRoot = nullptr;  // turns with the tube and carries the bands and the wave holder
    SortingGroup* sortingGroup = nullptr;
    Collider2D* coll = nullptr;
    std::shared_ptr<AudioClip> finishClip;
    std::vector<ParticleSystem*> finishPSs;
    std::vector<std::shared_ptr<AudioClip>> rotClips;
    SpriteRenderer* wave = nullptr;  // the wave sprite; its parent is the wave holder
    WaterBody* body = nullptr;       // the shading and surface gloss over the bands
    TubeFinish* finish = nullptr;    // the cork, glint and chime of a finished tube
    // The pouring stream, on an object of its own beside the tube (outside the tube's sorting group), so
    // that it can draw behind the receiver while the pouring tube itself draws in front of it.
    SpriteRenderer* waterLine = nullptr;
    std::array<GameObject*, 2> tops{};
    std::array<GameObject*, 2> bottoms{};
    std::array<float, 4> startWateringAngles{};
    std::array<float, 4> dryAngles{};
    // Width of the stream; its length follows the pour.
    static constexpr float kStreamWidth = 0.08f;

    // ---- the board this tube shows (set by the play controller when it takes the tube) ----
    // The session whose tube `id` this is; none for a tube on its own (tools, tests), which then
    // answers from its own slots.
    std::shared_ptr<PlaySession> session;
    // News up to whoever wired them: the player pressed this tube; a pour from it has ended; it has
    // come back to rest in its place (which ends a speed-up).
    std::function<void(Tube*)> onTapped;
    std::function<void()> onPourEnded;
    std::function<void()> onRested;
    // Pours in flight, which stack a pouring tube in drawing order above its receiver.
    std::function<int()> plusOrder;

    // ---- state ----
    int id = 0;
    int originOrder = 3;
    Vec2 idlePos{};
    int empty = 4;
    int topColor = -1;
    int topLevel = 0;
    int fillAmount = 0;
    bool filling = false;
    // The pouring sound while this tube pours; a handle because the sound manager owns the source.
    Handle<AudioSource> rotAS;
    static constexpr float waterDropDelay = 0.05f;
    GameObject* top = nullptr;
    GameObject* bottom = nullptr;
    int rotateDirection = -1;
    Tweener tweener;     // current movement
    Tweener rotTweener;  // current turn (flight tilt, tilt about the lip, untilt)
    Tweener tweener2;    // the wave sprite's rise or sink
    // Water geometry
    float angle = 0;
    float t_depth = 0;
    float totalVolume = 0;
    float prevTotalVolume = 0;
    bool waveAppear = false;
    float waveSpeed = 0;
    Vec2 waveLocalPos{};

    bool busy() const { return _busy > 0; }
    int busyCount() const { return _busy; }
    // Units this tube is pouring out now (0 when it is not pouring): its slots still hold them until the
    // tilt ends, while the receiver already counts them.
    int pouringAmount() const { return _pouring; }
    bool totalFinish() const { return _totalFinish; }
    void SetTotalFinish(bool value);

    // ---- model ----
    void SetID(int id);
    void AddWater(int colorID, int yID);
    void GetCurrentStatus();
    int PourableAmount(Tube* targetTube);
    std::vector<WaterLayer*> PrepareToFill(int colorID, int amount);
    void FillFinish();
    void Reset();
    void OnMouseDown() override;
    // The slots as drawn: a colour id per filled (or reserved) slot, -1 otherwise.
    std::array<int, 4> Slots() const;
    // The slots as the rules see them: the session's tube, or the drawn slots of a tube on its own.
    std::array<int, 4> ModelSlots() const;
    TubeStatus status() const { return {empty, topColor, topLevel}; }

    // ---- layout ----
    void AnchorThePosition();
    void SetOrder(int order);

    // ---- pour animation ----
    void Prepare();
    void ReturnToIdle(float delay);
    void TranslateWater(Tube* targetTube, int amount);
    void getTopAndBotPos(Tube* target);
    void FillTarget(Tube* targetTube, std::vector<WaterLayer*> layers);
    void Filling(bool value);
    void recordToHistory(Tube* targetTube, int amount);

    // ---- water ----
    void waterBehaves();
    void updateWave();

    void Awake() override;
    void LateUpdate() override;

    int _busy = 0;

private:
    struct PourContext;
    void startTilt(const std::shared_ptr<PourContext>& pour);
    void updateTilt(const std::shared_ptr<PourContext>& pour);
    void endPour(const std::shared_ptr<PourContext>& pour);
    void placeStream(Vec2 lip, Tube* receiver);
    void setStreamShown(bool shown);
    Routine fillRoutine(Handle<Tube> targetTube, std::vector<Handle<WaterLayer>> layers, float pace);
    Routine dropRoutine();
    // Stops the pouring sound if its source still plays it, and forgets it either way.
    void stopPourSound();
    bool _totalFinish = false;
    int _pouring = 0;
    // The clip started on `rotAS`. The sound manager lends a source again once it falls silent, and the
    // pouring clip may end a frame before the tilt does: a source holding another clip by then belongs
    // to someone else (often this very pour's completion sound) and must not be stopped.
    const AudioClip* _rotClip = nullptr;
};
