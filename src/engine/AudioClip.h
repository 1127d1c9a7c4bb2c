// AudioClip: a decoded sound held in memory (float samples, mono or interleaved stereo) that audio
// sources play. Clips are shared: many sources may play the same clip at once.
#pragma once
#include <memory>
#include <string>
#include <vector>

class AudioClip {
public:
    // Makes a clip from decoded samples. `channels` is 1 or 2 (stereo interleaved L, R); a trailing
    // partial frame is dropped. Returns nullptr, with an error line, when the format makes no sense.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<float> samples);

    std::string name;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Sample frames (one sample per channel each).
    int frames() const { return frames_; }
    // Seconds.
    float length() const { return length_; }
    const std::vector<float>& samples() const { return samples_; }

    // One channel of one frame; channel 1 of a mono clip reads channel 0. Out of range reads 0.
    float Sample(int frame, int channel) const {
        if (frame < 0 || frame >= frames_) return 0.0f;
        return samples_[static_cast<size_t>(frame) * channels_ + (channel < channels_ ? channel : 0)];
    }

private:
    AudioClip() = default;
    int sampleRate_ = 44100;
    int channels_ = 1;
    int frames_ = 0;
    float length_ = 0;
    std::vector<float> samples_;
};
