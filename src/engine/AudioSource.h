// AudioSource: a component that plays one clip at a time, with volume, looping, a delayed start and a
// seekable play position. The position follows the frame clock (advanced by the AudioMixer at the end
// of every frame), so playing and ending behave the same with or without a sound device.
#pragma once
#include <memory>

#include "engine/AudioClip.h"
#include "engine/Component.h"

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;  // 0..1
    bool loop = false;
    float pitch = 1.0f;  // playback speed; 1 plays the clip at its own rate
    // A long, steady sound (the music) that the platform may play by itself where it can: in a browser
    // the audio thread plays it straight from the clip, with no part for the game's loop. The same
    // samples, volume, looping and stops either way; elsewhere it is mixed like any other.
    bool ownVoice = false;

    // Starts the clip now. A stopped source starts from time() (0 unless it was seeked); a source that
    // is already playing or waiting restarts from the beginning. Does nothing without a clip; a
    // disabled or inactive source refuses with a warning.
    void Play();
    // Like Play, but the clip becomes audible after `seconds`; the source counts as playing meanwhile.
    void PlayDelayed(float seconds);
    // Stops at once and rewinds to 0.
    void Stop();
    // True while the clip plays or waits out its delay.
    bool isPlaying() const { return state_ != State::Stopped; }

    // The play position in seconds. Setting it seeks (while playing, too), clamped to the clip.
    float time() const { return static_cast<float>(position_); }
    void SetTime(float seconds);

    void OnDisable() override;

private:
    friend class AudioMixer;
    enum class State { Stopped, Waiting, Playing };

    bool CanStart();
    // Advances by `seconds` of the frame clock and, when `stereo` is given, adds this source's signal
    // (volume applied) into `frames` interleaved frames at `outputRate`.
    void Render(double seconds, float* stereo, int frames, int outputRate);

    // A few milliseconds of fade where a sound starts mid-clip, so a seek never clicks.
    static constexpr int kDeclickFrames = 220;
    int fadeIn_ = 0;
    State state_ = State::Stopped;
    double position_ = 0;
    double delay_ = 0;
    bool registered_ = false;  // listed by the mixer
    int starts_ = 0;           // counts starts and seeks, so a voice playing elsewhere follows them
    bool ended_ = false;       // stopped by reaching the clip's end (not by a call)
};
