// AudioClip: a decoded sound (float or 16-bit samples, mono or interleaved stereo) that audio sources play.
// Clips are shared: many sources may play the same clip at once. A clip is held in memory whole, or streamed:
// its samples stay where they are kept (a file), or are made when asked for, and are read a block at a
// time as they play, so a long piece of music costs a few blocks of memory instead of tens of megabytes.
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

    // A clip held as 16-bit samples, half the memory of floats (for the many short effects): each is a
    // float sample rounded to the nearest of 32767 steps either side of silence, as a sound file keeps it.
    static std::shared_ptr<AudioClip> FromSamples16(std::string name, int sampleRate, int channels,
                                                    std::vector<int16_t> samples);
    static int16_t To16(float sample);
    // `n` float samples rounded as `To16` does, added to the end of `out`.
    static void Append16(std::vector<int16_t>& out, const float* samples, size_t n);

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
    // The samples of a clip held in memory as floats (empty for a streamed or 16-bit one).
    const std::vector<float>& samples() const { return samples_; }
    // The samples of a clip held in memory as 16-bit ones (empty for a float or streamed one).
    const std::vector<int16_t>& samples16() const { return samples16_; }
    bool streamed() const { return source_ != nullptr; }
    // `count` sample frames (interleaved) from frame `first` on into `out`, however the clip is held; a
    // streamed clip's are read from its source straight, past the blocks it keeps for the mixer. Frames
    // outside the clip are silence. False, with silence, when a streamed clip's cannot be read.
    bool Read(int first, int count, float* out) const;

    // One channel of one frame; channel 1 of a mono clip reads channel 0. Out of range reads 0.
    float Sample(int frame, int channel) const {
        if (frame < 0 || frame >= frames_) return 0.0f;
        const int c = channel < channels_ ? channel : 0;
        const size_t at = static_cast<size_t>(frame) * channels_ + c;
        if (!source_) return samples16_.empty() ? samples_[at] : samples16_[at] * (1.0f / 32767.0f);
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
    void SayReadFailed() const;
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
    std::vector<int16_t> samples16_;
};
