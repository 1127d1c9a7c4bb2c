// A synthesised sound: mono float samples in [-1, 1]. Pure data; the scenes turn it into an
// engine audio clip.
#pragma once
#include <string>
#include <vector>

struct SoundClipData {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;

    float Seconds() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};
