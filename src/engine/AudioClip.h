// AudioClip: a decoded sound (float samples, mono or interleaved stereo) that audio sources play. Clips
// are shared: many sources may play the same clip at once. A clip is held in memory whole, or streamed:
// its samples stay where they are kept (a file) and are read a block at a time as they play, so a long
// piece of music costs a few blocks of memory instead of tens of megabytes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioClip {
public:
    // Makes a clip from decoded samples. `channels` is 1 or 2 (stereo interleaved L, R); a trailing
    // partial frame is dropped. Returns nullptr, with an error line, when the format makes no sense.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<float> samples);

    // Where a streamed clip's samples are kept. `Read` fills `out` with `count` samples (interleaved)
    // from sample `first`; false when they cannot be read.
    class Source {
    public:
        virtual ~Source() = default;
        virtual bool Read(size_t first, size_t count, float* out) = 0;
    };
    // A clip of `frames` sample frames read from `source` as it plays. Streamed clips are read on the
    // thread that mixes (the main thread), like every clip. Returns nullptr, with an error line, when
    // the format makes no sense.
    static std::shared_ptr<AudioClip> Streamed(std::string name, int sampleRate, int channels, int frames,
                                               std::unique_ptr<Source> source);

    std::string name;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Sample frames (one sample per channel each).
    int frames() const { return frames_; }
    // Seconds.
    float length() const { return length_; }
    // The samples of a clip held in memory (empty for a streamed one).
    const std::vector<float>& samples() const { return samples_; }
    bool streamed() const { return source_ != nullptr; }

    // One channel of one frame; channel 1 of a mono clip reads channel 0. Out of range reads 0.
    float Sample(int frame, int channel) const {
        if (frame < 0 || frame >= frames_) return 0.0f;
        const int c = channel < channels_ ? channel : 0;
        if (!source_) return samples_[static_cast<size_t>(frame) * channels_ + c];
        const int block = frame >> kBlockShift;
        const Block& b = blocks_[lastBlock_].index == block ? blocks_[lastBlock_] : Fetch(block);
        return b.samples[static_cast<size_t>(frame & (kBlockFrames - 1)) * channels_ + c];
    }

private:
    AudioClip() = default;
    // A streamed clip keeps the last few blocks it read: enough for a source and a fading tail of the
    // same clip at two places without reading again for every sample.
    static constexpr int kBlockShift = 13, kBlockFrames = 1 << kBlockShift, kBlocks = 4;
    struct Block {
        int index = -1;
        uint64_t used = 0;
        std::vector<float> samples;
    };
    const Block& Fetch(int block) const;
    std::unique_ptr<Source> source_;
    mutable Block blocks_[kBlocks];
    mutable int lastBlock_ = 0;
    mutable uint64_t uses_ = 0;
    mutable bool readFailed_ = false;
    int sampleRate_ = 44100;
    int channels_ = 1;
    int frames_ = 0;
    float length_ = 0;
    std::vector<float> samples_;
};
