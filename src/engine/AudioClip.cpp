// AudioClip: validation of decoded sample data.
#include "engine/AudioClip.h"

#include "engine/Log.h"

// Checks the format, cuts the samples to whole frames and derives the length in seconds, handing
// back a shared clip or null.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<float> samples) {
    if (sampleRate <= 0 || (channels != 1 && channels != 2)) {
        Log::Error("audio: clip \"" + name + "\" has an unusable format (" + std::to_string(sampleRate) +
                   " Hz, " + std::to_string(channels) + " channels)");
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name = std::move(name);
    clip->sampleRate_ = sampleRate;
    clip->channels_ = channels;
    clip->frames_ = static_cast<int>(samples.size() / static_cast<size_t>(channels));
    // Sample relies on exactly frames_ * channels_ values: 7 stereo samples give 3 frames and keep
    // 6.
    samples.resize(static_cast<size_t>(clip->frames_) * channels);
    clip->samples_ = std::move(samples);
    clip->length_ = static_cast<float>(static_cast<double>(clip->frames_) / sampleRate);
    return clip;
}
