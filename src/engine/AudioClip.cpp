// AudioClip: validation of decoded sample data, and the block reads of streamed clips.
#include "engine/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

// Builds clips in one of three storage forms and reads them back as floats. The factories refuse a
// bad format, then set the rate, channel and frame counts that the later index arithmetic relies
// on. What a clip holds decides how it is read: a source comes first, then non-empty 16-bit
// samples, then floats. Bulk reads go straight to that storage, while sample-by-sample playback of
// a streamed clip goes through a few cached blocks, which change even on a const clip. Both paths
// share one flag, so a clip warns of failed reads once.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<float> samples) {
    if (sampleRate <= 0 || (channels != 1 && channels != 2)) {
        Log::Error("audio: clip \"" + name + "\" has an unusable format (" + std::to_string(sampleRate) +
                   " Hz, " + std::to_string(channels) + " channels)");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name = std::move(name);
    clip->sampleRate_ = sampleRate;
    clip->channels_ = channels;
    clip->frames_ = static_cast<int>(samples.size() / static_cast<size_t>(channels));
    samples.resize(static_cast<size_t>(clip->frames_) * channels);
    clip->samples_ = std::move(samples);
    clip->length_ = static_cast<float>(static_cast<double>(clip->frames_) / sampleRate);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples16(std::string name, int sampleRate, int channels,
                                                    std::vector<int16_t> samples) {
    // The empty float vector makes this call check the format and fill the common fields; the
    // frame count and length it leaves at 0 are set again below from the 16-bit data.
    auto clip = FromSamples(std::move(name), sampleRate, channels, {});
    if (!clip) return nullptr;
    clip->frames_ = static_cast<int>(samples.size() / static_cast<size_t>(channels));
    samples.resize(static_cast<size_t>(clip->frames_) * channels);
    clip->samples16_ = std::move(samples);
    clip->length_ = static_cast<float>(static_cast<double>(clip->frames_) / sampleRate);
    return clip;
}

int16_t AudioClip::To16(float sample) {
    // Clamping before scaling makes 2.0 come out as 32767 instead of overflowing the cast; 0.5
    // gives 16383.5, which rounds to 16384.
    return static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

void AudioClip::Append16(std::vector<int16_t>& out, const float* samples, size_t n) {
    const size_t at = out.size();
    out.resize(at + n);
    for (size_t k = 0; k < n; ++k) out[at + k] = To16(samples[k]);
}

std::shared_ptr<AudioClip> AudioClip::Streamed(std::string name, int sampleRate, int channels, int frames,
                                               std::unique_ptr<Source> source) {
    if (sampleRate <= 0 || (channels != 1 && channels != 2) || frames < 0 || !source) {
        Log::Error("audio: streamed clip \"" + name + "\" has an unusable format (" +
                   std::to_string(sampleRate) + " Hz, " + std::to_string(channels) + " channels)");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name = std::move(name);
    clip->sampleRate_ = sampleRate;
    clip->channels_ = channels;
    clip->frames_ = frames;
    clip->length_ = static_cast<float>(static_cast<double>(frames) / sampleRate);
    clip->source_ = std::move(source);
    return clip;
}

// The file went away or was cut short under the game: said once, and that stretch plays as silence.
void AudioClip::SayReadFailed() const {
    if (!readFailed_) Log::Warning("audio: \"" + name + "\" cannot be read; it plays silent");
    readFailed_ = true;
}

bool AudioClip::Read(int first, int count, float* out) const {
    if (count <= 0) return true;
    const size_t ch = static_cast<size_t>(channels_);
    std::fill(out, out + static_cast<size_t>(count) * ch, 0.0f);
    const int from = std::max(first, 0), to = std::min(first + count, frames_);
    if (from >= to) return true;
    // With first = -2 and count = 5 on a longer clip, from is 0 and to is 3, so the data lands two
    // frames into the buffer, after the silence already there.
    float* at = out + static_cast<size_t>(from - first) * ch;
    const size_t begin = static_cast<size_t>(from) * ch, n = static_cast<size_t>(to - from) * ch;
    if (source_) {
        if (source_->Read(begin, n, at)) return true;
        // A failed read may have written part of the range, so it is cleared again.
        std::fill(at, at + n, 0.0f);
        SayReadFailed();
        return false;
    }
    if (samples16_.empty()) {
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(begin), n, at);
    } else {
        for (size_t k = 0; k < n; ++k) at[k] = samples16_[begin + k] * (1.0f / 32767.0f);
    }
    return true;
}

const AudioClip::Block& AudioClip::Fetch(int block) const {
    ++uses_;
    int slot = 0;
    for (int i = 0; i < kBlocks; ++i) {
        if (blocks_[i].index == block) {
            slot = i;
            blocks_[slot].used = uses_;
            lastBlock_ = slot;
            return blocks_[slot];
        }
        // Falls back to the slot fetched longest ago; unfilled slots have used = 0 and so go
        // first.
        if (blocks_[i].used < blocks_[slot].used) slot = i;
    }
    Block& b = blocks_[slot];
    b.index = block;
    b.used = uses_;
    b.samples.assign(static_cast<size_t>(kBlockFrames) * channels_, 0.0f);
    const size_t first = static_cast<size_t>(block) * kBlockFrames;
    // The caller must pass a block that starts inside the clip, or this subtraction wraps. With
    // 20000 frames, block 2 starts at 16384 and reads 3616; the rest stays zero.
    const size_t frames = std::min<size_t>(kBlockFrames, static_cast<size_t>(frames_) - first);
    // After a failure the block keeps its index, so its silence is served without another read
    // until the slot is reused.
    if (!source_->Read(first * channels_, frames * channels_, b.samples.data())) {
        // The file went away or was cut short under the game: that stretch plays as silence.
        std::fill(b.samples.begin(), b.samples.end(), 0.0f);
        SayReadFailed();
    }
    lastBlock_ = slot;
    return b;
}
