// How loud the music is beside the effects, measured on what the mixer puts out (its silent output, as
// a recording of the game would hear it): the music at the game's music volume, each effect at full.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "audio/SoundManager.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "scenes/ArtAssets.h"

namespace {

class SoundLevelsTest : public FlowTest {
protected:
    // RMS in dBFS of the mixed output while `clip` plays at `volume`, leaving out the first and last
    // `trim` seconds (the music's own fade in and out).
    double MixedRmsDb(const std::shared_ptr<AudioClip>& clip, float volume, float trim = 0) {
        std::vector<float> mixed;
        AudioMixer::SetCapture(
            [&](const float* stereo, int frames) { mixed.insert(mixed.end(), stereo, stereo + 2 * frames); });
        AudioSource* source = nullptr;
        harness->Build([&] { source = GameObject::Create("Source")->AddComponent<AudioSource>(); });
        source->clip = clip;
        source->volume = volume;
        source->Play();
        harness->StepUntil([&] { return !source->isPlaying(); }, clip->length() + 1);
        AudioMixer::SetCapture({});
        const size_t skip = static_cast<size_t>(trim * AudioMixer::kSampleRate) * 2;
        double sum = 0;
        size_t n = 0;
        for (size_t i = skip; i + skip < mixed.size(); ++i, ++n) sum += double(mixed[i]) * mixed[i];
        return n ? 10 * std::log10(std::max(sum / n, 1e-20)) : -200;
    }
};

TEST_F(SoundLevelsTest, TheMusicSitsWithinSixDecibelsOfTheEffects) {
    double effects = 0;
    int count = 0;
    for (const char* name :
         {"pour", "tubeComplete", "dropCollect", "click", "rewind", "moreTube", "x4Bonus", "unlock"}) {
        const double db = MixedRmsDb(ArtAssets::Effect(name), 1.0f);
        std::printf("effect %-14s %6.1f dBFS RMS\n", name, db);
        effects += db;
        ++count;
    }
    effects /= count;
    double music = 0;
    const auto& tracks = ArtAssets::MusicTracks();
    for (const auto& track : tracks) {
        const double db = MixedRmsDb(track, SoundManager::kMusicVolume, 4.0f);
        std::printf("music  %-14s %6.1f dBFS RMS\n", track->name.c_str(), db);
        music += db;
    }
    music /= static_cast<double>(tracks.size());
    std::printf("effects %.1f dB, music %.1f dB: %.1f dB apart\n", effects, music, effects - music);
    EXPECT_LT(std::fabs(effects - music), 6.0);
}

}  // namespace
