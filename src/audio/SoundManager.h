// The one place that plays music and effects and makes the device vibrate; owns the three persisted
// switches (0 on, 2020 off; any non-zero value reads as off) and a growing pool of audio sources.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "core/MFunc.h"
#include "core/Singleton.h"
#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class SoundManager : public Singleton<SoundManager> {
public:
    // Music always plays this soft, under the effects.
    static constexpr float kMusicVolume = 0.25f;
    // Stored under a switch's key when it is off; 0 means on.
    static constexpr int kOff = 2020;

    // ---- design time ----
    AudioSource* originAS = nullptr;
    std::vector<std::shared_ptr<AudioClip>> bgClips;
    std::shared_ptr<AudioClip> errorClip;
    std::shared_ptr<AudioClip> btnClickClip;
    std::vector<std::shared_ptr<AudioClip>> victoryClips;
    // Music still being made when the scene starts: while `bgClips` is empty the manager asks this once
    // a frame, and the first tracks it returns become `bgClips` and start the music.
    std::function<std::vector<std::shared_ptr<AudioClip>>()> lateBgClips;
    MFunc musicOnOff, sfxOnOff, vibrationOnOff;

    bool music() const;
    bool sfx() const;
    bool vibration() const;
    void SetMusic(bool value);
    void SetSfx(bool value);
    void SetVibration(bool value);

    AudioSource* PlaySfx(const std::shared_ptr<AudioClip>& clip, float delay = 0);
    void PlayRndSfx(const std::vector<std::shared_ptr<AudioClip>>& clips);
    void PlayBtnClick();
    void PlayError();
    void PlayVictory();
    void Vibrate(int miliseconds);

    void Awake() override;
    void Start() override;
    size_t poolSize() const { return asPool.size(); }
    AudioSource* musicSource() const { return bgAS.get(); }

private:
    void playRandomBgMusic();
    Routine playRndMusic();
    Routine awaitLateMusic();
    AudioSource* GetAudioSource();
    // Handles, not pointers: the sources live on scene objects that may go before the manager does.
    Handle<AudioSource> bgAS;
    std::vector<Handle<AudioSource>> asPool;
    // The one music routine, so a new track never leaves an older watcher behind.
    RoutineId musicRoutine_ = 0;
};
