// Music, effects and vibration behind the three stored switches. Music and effects share one pool of
// sources cloned from the scene's template source; the pool settles at the most sounds ever heard at once.
#include "audio/SoundManager.h"

#include "audio/Vibration.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Random.h"

namespace {
constexpr const char* kMusicKey = "music";
constexpr const char* kSfxKey = "sfx";
constexpr const char* kVibrationKey = "vibration";

bool SwitchOn(const char* key) {
    return Prefs::GetInt(key, 0) == 0;
}
void StoreSwitch(const char* key, bool on) {
    Prefs::SetInt(key, on ? 0 : SoundManager::kOff);
}
void Raise(const MFunc& f) {
    if (f.HasSubscribers()) f.Invoke();
}
}  // namespace

// ---- switches ------------------------------------------------------------------------------

bool SoundManager::music() const {
    return SwitchOn(kMusicKey);
}
bool SoundManager::sfx() const {
    return SwitchOn(kSfxKey);
}
bool SoundManager::vibration() const {
    return SwitchOn(kVibrationKey);
}

void SoundManager::SetMusic(bool value) {
    if (music() == value) return;
    StoreSwitch(kMusicKey, value);
    if (value) {
        playRandomBgMusic();
    } else if (AudioSource* source = bgAS.get()) {
        source->Stop();
    }
    Raise(musicOnOff);
}

void SoundManager::SetSfx(bool value) {
    if (sfx() == value) return;
    StoreSwitch(kSfxKey, value);
    Raise(sfxOnOff);
}

void SoundManager::SetVibration(bool value) {
    if (vibration() == value) return;
    StoreSwitch(kVibrationKey, value);
    Raise(vibrationOnOff);
}

// ---- lifecycle -----------------------------------------------------------------------------

void SoundManager::Awake() {
    if (originAS) asPool.emplace_back(originAS);
}

void SoundManager::Start() {
    if (bgClips.empty() && lateBgClips)
        StartCoroutine(awaitLateMusic());
    else
        playRandomBgMusic();
}

Routine SoundManager::awaitLateMusic() {
    while (bgClips.empty()) {
        if (auto clips = lateBgClips(); !clips.empty()) {
            bgClips = std::move(clips);
            playRandomBgMusic();
            co_return;
        }
        co_await NextFrame();
    }
}

// ---- effects -------------------------------------------------------------------------------

AudioSource* SoundManager::GetAudioSource() {
    for (const auto& h : asPool)
        if (AudioSource* s = h.get(); s && !s->isPlaying()) return s;

    // Every source is busy: add one more beside the template, with the template's settings.
    AudioSource* model = originAS;
    GameObject* parent = model && model->gameObject() ? model->gameObject()->parent() : gameObject();
    auto* obj = GameObject::Create("AudioSource", parent);
    auto* clone = obj->AddComponent<AudioSource>();
    if (model) {
        clone->clip = model->clip;
        clone->volume = model->volume;
        clone->loop = model->loop;
        clone->pitch = model->pitch;
    }
    asPool.emplace_back(clone);
    return clone;
}

AudioSource* SoundManager::PlaySfx(const std::shared_ptr<AudioClip>& clip, float delay) {
    if (!sfx()) return nullptr;
    AudioSource* source = GetAudioSource();
    source->clip = clip;
    source->SetTime(0);
    source->loop = false;
    source->volume = 1.0f;
    source->ownVoice = false;
    if (delay > 0)
        source->PlayDelayed(delay);
    else
        source->Play();
    return source;
}

void SoundManager::PlayRndSfx(const std::vector<std::shared_ptr<AudioClip>>& clips) {
    // An empty list is a scene without jingles: nothing to play.
    if (clips.empty()) return;
    PlaySfx(clips[Random::Range(0, static_cast<int>(clips.size()))], 0);
}

void SoundManager::PlayBtnClick() {
    PlaySfx(btnClickClip, 0);
}
void SoundManager::PlayError() {
    PlaySfx(errorClip, 0);
}
void SoundManager::PlayVictory() {
    PlayRndSfx(victoryClips);
}

void SoundManager::Vibrate(int miliseconds) {
    if (!vibration()) return;
    Vibration::Vibrate(static_cast<int64_t>(miliseconds));
}

// ---- music ---------------------------------------------------------------------------------

void SoundManager::playRandomBgMusic() {
    if (!music() || bgClips.empty()) return;
    // Music switched off and on again before the old routine noticed: that routine goes now.
    StopCoroutine(musicRoutine_);
    musicRoutine_ = StartCoroutine(playRndMusic());
}

Routine SoundManager::playRndMusic() {
    const auto track = bgClips[Random::Range(0, static_cast<int>(bgClips.size()))];
    AudioSource* source = GetAudioSource();
    bgAS = source;
    source->clip = track;
    source->volume = kMusicVolume;
    // Where the platform can play the music by itself (a browser's audio thread), it does.
    source->ownVoice = true;
    source->Play();
    // The track counts as over once its source stops, or once an effect took the source over in the
    // frame after the track ended (the music source is an ordinary pool member).
    do {
        co_await NextFrame();
    } while (bgAS.get() && bgAS->isPlaying() && bgAS->clip == track);
    playRandomBgMusic();
}
