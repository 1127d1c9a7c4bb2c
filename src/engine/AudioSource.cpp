// AudioSource: playback state and the per-frame rendering the mixer asks for.
#include "engine/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioMixer.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

// Both ways of starting call this before touching any state, so a refused start leaves the current
// playback and its position as they were. A missing clip is refused without a log line.
bool AudioSource::CanStart() {
    if (!isActiveAndEnabled()) {
        Log::Warning("audio: cannot play a disabled audio source (" +
                     (gameObject() ? name() : std::string("none")) + ")");
        return false;
    }
    return clip != nullptr;
}

void AudioSource::Play() {
    if (!CanStart()) return;
    // A stopped source keeps its position, which is how a SetTime made before Play picks the
    // starting point.
    if (state_ != State::Stopped) position_ = 0;
    state_ = State::Playing;
    delay_ = 0;
    ++starts_;
    ended_ = false;
    AudioMixer::Register(this);
}

void AudioSource::PlayDelayed(float seconds) {
    // Written as a negation so that NaN, like zero and negative delays, starts at once.
    if (!(seconds > 0)) {
        Play();
        return;
    }
    if (!CanStart()) return;
    if (state_ != State::Stopped) position_ = 0;
    state_ = State::Waiting;
    delay_ = seconds;
    ++starts_;
    ended_ = false;
    AudioMixer::Register(this);
}

void AudioSource::Stop() {
    // Cut mid-sound: the mixer lets what was playing fade out over a few milliseconds.
    if (state_ == State::Playing && clip && position_ > 0 && position_ < clip->length() &&
        !AudioMixer::PlaysItself(*this))
        AudioMixer::AddTail(clip, position_, std::clamp(volume, 0.0f, 1.0f), std::max(0.0f, pitch),
                            kDeclickFrames);
    // The resets come after the tail is handed over, because the tail needs the old position.
    fadeIn_ = 0;
    state_ = State::Stopped;
    position_ = 0;
    delay_ = 0;
    ended_ = false;
}

void AudioSource::SetTime(float seconds) {
    const double length = clip ? clip->length() : 0.0;
    // NaN is caught first because clamp would let it through, and it would then stick in the
    // position.
    position_ = std::isnan(seconds) ? 0.0 : std::clamp(static_cast<double>(seconds), 0.0, length);
    if (state_ != State::Stopped && position_ > 0) fadeIn_ = kDeclickFrames;
    if (state_ != State::Stopped) ++starts_;
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Render(double seconds, float* stereo, int frames, int outputRate) {
    if (state_ == State::Stopped) return;
    if (!clip) {
        Stop();
        return;
    }
    double played = seconds;
    int first = 0;
    if (state_ == State::Waiting) {
        // The same tolerance as timed waits, so a delay of whole frames ends on its last frame.
        if (delay_ - seconds > 1e-6) {
            delay_ -= seconds;
            return;
        }
        // Only the part of the frame after the delay is played. With 0.01 s left of a 0.02 s frame
        // at 44100 Hz, 441 of 882 frames are sound, so mixing begins at frame 441.
        played = std::max(0.0, seconds - delay_);
        first = std::clamp(frames - static_cast<int>(std::lround(played * outputRate)), 0, frames);
        delay_ = 0;
        state_ = State::Playing;
    }

    const double speed = std::max(0.0f, pitch);
    const double length = clip->length();
    if (stereo && first < frames && length > 0) {
        const float gain = std::clamp(volume, 0.0f, 1.0f);
        const double rate = clip->sampleRate();
        // Clip seconds per output frame; a 22050 Hz clip at pitch 1 into 44100 Hz moves half a
        // sample each time.
        const double step = speed / outputRate;
        const int clipFrames = clip->frames();
        double t = position_;
        for (int i = first; i < frames; ++i, t += step) {
            float g = gain;
            // The countdown outlives the call, so a ramp can continue into the next buffer.
            if (fadeIn_ > 0) g *= 1.0f - static_cast<float>(fadeIn_--) / kDeclickFrames;
            if (t >= length) {
                if (!loop) break;
                t = std::fmod(t, length);
            }
            const double at = t * rate;
            int i0 = static_cast<int>(at);
            float frac = static_cast<float>(at - i0);
            // Snap near-whole positions so a clip at the output rate plays its samples exactly.
            if (frac < 1e-4f) {
                frac = 0;
            } else if (frac > 1 - 1e-4f) {
                ++i0;
                frac = 0;
            }
            if (i0 >= clipFrames && loop) i0 -= clipFrames;
            int i1 = i0 + 1;
            // The last sample blends into the first, keeping the loop's seam smooth.
            if (i1 >= clipFrames && loop) i1 = 0;
            for (int ch = 0; ch < 2; ++ch) {
                const float a = clip->Sample(i0, ch);
                const float v = frac == 0 ? a : a + (clip->Sample(i1, ch) - a) * frac;
                stereo[2 * i + ch] += g * v;
            }
        }
    }

    // Advances by the clock, not by frames mixed, so timing is the same without a buffer.
    position_ += played * speed;
    if (position_ >= length) {
        if (loop && length > 0) {
            position_ = std::fmod(position_, length);
        } else {
            Stop();
            // Set after Stop, which clears it.
            ended_ = true;
        }
    }
}
