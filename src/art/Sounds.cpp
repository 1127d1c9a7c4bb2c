// Sound effects, each a few lines of synthesis: noise through moving filters for liquids and whooshes,
// decaying partials for chimes, plucks and thuds.
#include "art/Sounds.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "art/Music.h"
#include "art/Synth.h"

namespace {
constexpr int kRate = Synth::kRate;
constexpr float kEffectPeakDb = -3.0f;
constexpr int kVictories = 3;

using Partials = std::vector<Synth::Partial>;

// A struck glass: strongly inharmonic partials with short upper decays.
const Partials kGlass = {
    {1.0f, 1.0f, 0.55f}, {2.76f, 0.30f, 0.22f}, {5.40f, 0.10f, 0.10f}, {8.93f, 0.04f, 0.05f}};
// A soft bell for the jingles.
const Partials kBell = {
    {1.0f, 1.0f, 0.70f}, {2.0f, 0.30f, 0.40f}, {3.01f, 0.12f, 0.22f}, {4.17f, 0.06f, 0.12f}};
// A wooden mallet (marimba-like): the tuned fourth partial fades fast.
const Partials kMallet = {{1.0f, 1.0f, 0.45f}, {3.93f, 0.22f, 0.07f}, {9.2f, 0.05f, 0.025f}};

SoundClipData Clip(const char* name, float seconds) {
    SoundClipData c;
    c.name = name;
    c.sampleRate = kRate;
    c.samples.assign(Synth::Samples(seconds), 0.0f);
    return c;
}

// A sine whose frequency glides exponentially from f0 to f1 over `glide` seconds, with an exponential
// decay `tau` after a 1 ms attack.
void AddGlide(std::vector<float>& buf, float start, float f0, float f1, float glide, float tau, float amp) {
    // Adds to what the buffer holds, so layers can overlap. The glide is geometric, so pitch moves
    // evenly to the ear: halfway from 1150 to 1700 Hz it is at about 1398 Hz. Both frequencies
    // must be above zero.
    const int s0 = Synth::Samples(start);
    // After nine time constants the envelope is down to e^-9, about 0.0001, so the loop can stop
    // there. A start beyond the end of the buffer makes n negative and adds nothing.
    const int n = std::min(static_cast<int>(buf.size()) - s0, Synth::Samples(tau * 9.0f));
    const float dt = 1.0f / kRate;
    const float k = std::exp(-dt / tau);
    const float attack = 0.001f * kRate;
    float env = amp, phase = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = i * dt;
        const float u = std::min(1.0f, t / glide);
        const float f = f0 * std::pow(f1 / f0, u);
        const float a = i < attack ? env * (i / attack) : env;
        buf[s0 + i] += a * Synth::Sine(phase);
        // Phase is accumulated step by step because the frequency changes; computing it as f * t
        // would bend the pitch wrongly during the glide.
        phase += f * dt;
        // One subtraction is enough while f stays below the sample rate, as a step is then less
        // than a full turn.
        if (phase >= 1.0f) phase -= 1.0f;
        env *= k;
    }
}

// Band-passed noise with a cutoff path and an envelope, both functions of the clip's time fraction.
template <class Cutoff, class Envelope>
void AddNoise(std::vector<float>& buf, float start, float seconds, uint32_t seed, float q, Cutoff cutoff,
              Envelope env) {
    Synth::Noise nz(seed);
    Synth::Svf f;
    const int s0 = Synth::Samples(start);
    const int n = std::min(static_cast<int>(buf.size()) - s0, Synth::Samples(seconds));
    for (int i = 0; i < n; ++i) {
        // The fraction runs over this burst, not the whole clip: a 0.03 s burst in a 0.09 s clip
        // gets through its curves in the first third. If the buffer end shortens the burst, the
        // curves are squeezed to fit. With n at zero the loop is skipped, so nothing is divided by
        // it.
        const float u = static_cast<float>(i) / n;
        buf[s0 + i] += f.Process(nz.Next(), cutoff(u), q) * env(u);
    }
}

// High, short glints sprinkled over a chime from a fixed seed: `count` of them starting between `from`
// and `from + span` seconds, each gliding up by `rise`.
struct Glints {
    uint32_t seed;
    int count;
    float from, span, lowHz, highHz, rise, longestTau, quietest, loudest;
};
void AddGlints(std::vector<float>& buf, const Glints& g) {
    Synth::Noise pick(g.seed);
    for (int i = 0; i < g.count; ++i) {
        const float t = g.from + pick.Uniform(0.0f, g.span);
        const float f = pick.Uniform(g.lowHz, g.highHz);
        AddGlide(buf, t, f, f * g.rise, 0.02f, pick.Uniform(0.02f, g.longestTau),
                 pick.Uniform(g.quietest, g.loudest));
    }
}

// Fading comes first so that the peak is measured on what remains; the other way round, a peak
// inside a fade would leave the clip too quiet.
SoundClipData Finish(SoundClipData c, float fadeIn, float fadeOut, float peakDb = kEffectPeakDb) {
    Synth::Fade(c.samples, fadeIn, fadeOut);
    Synth::Normalize(c.samples, peakDb);
    return c;
}
}  // namespace

SoundClipData Sounds::MakePour(int variant) {
    constexpr float kLength = 1.8f;
    SoundClipData c = Clip(variant == 0 ? "pour" : "pour2", kLength);
    auto& b = c.samples;
    // The hiss, the swell and the bubbles take neighbouring seeds so that they don't move
    // together.
    const uint32_t seed = 1234u + static_cast<uint32_t>(variant) * 7919u;
    Synth::Noise nz(seed), slow(seed + 1);
    Synth::Svf body, air, rumble;
    // The air column above the water shortens as the tube fills, so its resonance climbs.
    auto resonance = [&](float fill) { return (variant == 0 ? 460.0f : 520.0f) * std::pow(3.3f, fill); };
    float flutter = 0.0f;
    const int n = static_cast<int>(b.size());
    for (int i = 0; i < n; ++i) {
        const float fill = static_cast<float>(i) / n;
        const float x = nz.Next();
        // A one-pole smoother with a time constant of about 667 samples, or 15 ms.
        flutter += (slow.Next() - flutter) * 0.0015f;  // slow random swell of the stream
        const float res = resonance(fill);
        // The absolute value keeps the gain at 0.55 or more, so the stream swells but never drops
        // out.
        const float hollow = body.Process(x, res, 6.0f) * (0.55f + 1.6f * std::fabs(flutter));
        const float ring = air.Process(x, res * 2.35f, 9.0f) * 0.30f;
        // Run only to advance the filter; its band-pass result is dropped and the low-pass output
        // is read on the next line.
        rumble.Process(x, 260.0f, 0.8f);
        // This assigns rather than adds, so the bubbles have to be mixed in after this loop.
        b[i] = (hollow + ring) * 0.22f + rumble.low() * 0.10f;
    }
    // Bubbles: short upward chirps near the cavity's pitch, a few dozen a second.
    Synth::Noise pick(seed + 2);
    float t = 0.02f;
    while (t < kLength - 0.05f) {
        const float fill = t / kLength;
        const float f = resonance(fill) * pick.Uniform(0.85f, 1.8f);
        const float tau = pick.Uniform(0.006f, 0.018f);
        // The chirp rises for three decay times, by which point the bubble has faded to about 5%.
        AddGlide(b, t, f, f * pick.Uniform(1.3f, 1.8f), tau * 3.0f, tau, pick.Uniform(0.12f, 0.42f));
        // Exponentially distributed gaps make the bubbles irregular, 29 to 45 ms apart on average.
        // The floor of 1e-4 keeps the logarithm finite and limits a gap to about 0.42 s.
        t += -std::log(std::max(1e-4f, pick.Uniform(0.0f, 1.0f))) / pick.Uniform(22.0f, 34.0f);
    }
    Synth::LowPass(b, 6500.0f);
    return Finish(std::move(c), 0.03f, 0.08f);
}

SoundClipData Sounds::MakeTubeComplete() {
    SoundClipData c = Clip("tubeComplete", 1.4f);
    // A rising three-note glass arpeggio (G5, D6, G6).
    const float notes[3] = {79, 86, 91};
    for (int i = 0; i < 3; ++i) {
        Synth::AddTone(c.samples, 0.005f + i * 0.075f, Synth::MidiToHz(notes[i]), 0.5f - 0.08f * i, kGlass,
                       0.003f);
    }
    Synth::Reverb(c.samples, 0.30f);
    return Finish(std::move(c), 0.002f, 0.25f);
}

SoundClipData Sounds::MakeCorkChime() {
    SoundClipData c = Clip("corkChime", 1.1f);
    // The cork: a short woody knock that drops in pitch, with a breath of friction noise.
    AddGlide(c.samples, 0.0f, 540.0f, 310.0f, 0.03f, 0.022f, 0.55f);
    AddNoise(
        c.samples, 0.0f, 0.035f, 3131u, 1.8f, [](float) { return 1900.0f; },
        [](float u) { return 0.45f * std::exp(-u * 6.0f); });
    // Then a small bell a third above the completion arpeggio's top (B6, with D7 faintly over it).
    Synth::AddTone(c.samples, 0.02f, Synth::MidiToHz(95), 0.42f, kBell, 0.002f);
    Synth::AddTone(c.samples, 0.05f, Synth::MidiToHz(98), 0.16f, kBell, 0.002f);
    Synth::Reverb(c.samples, 0.28f);
    return Finish(std::move(c), 0.0005f, 0.25f);
}

SoundClipData Sounds::MakeFinalChime() {
    SoundClipData c = Clip("finalChime", 2.0f);
    // A G major run of bells over two octaves, a touch louder as it climbs, with glints on top.
    const float notes[7] = {79, 83, 86, 91, 95, 98, 103};
    for (int i = 0; i < 7; ++i)
        Synth::AddTone(c.samples, 0.01f + i * 0.065f, Synth::MidiToHz(notes[i]), 0.26f + 0.03f * i, kBell,
                       0.002f);
    Synth::AddTone(c.samples, 0.50f, Synth::MidiToHz(91), 0.22f, kGlass, 0.003f);
    Synth::AddTone(c.samples, 0.50f, Synth::MidiToHz(98), 0.18f, kGlass, 0.003f);
    AddGlints(c.samples, {7070u, 12, 0.1f, 0.8f, 4000.0f, 7500.0f, 1.08f, 0.05f, 0.03f, 0.08f});
    Synth::Echo(c.samples, 0.13f, 0.28f, 0.22f);
    Synth::Reverb(c.samples, 0.34f);
    return Finish(std::move(c), 0.002f, 0.4f);
}

SoundClipData Sounds::MakeDropCollect() {
    SoundClipData c = Clip("dropCollect", 0.22f);
    AddGlide(c.samples, 0.002f, 1150.0f, 1700.0f, 0.025f, 0.045f, 0.8f);
    // An octave above the first glide and decaying faster, so the blip starts bright and then
    // softens.
    AddGlide(c.samples, 0.002f, 2300.0f, 3400.0f, 0.025f, 0.020f, 0.15f);
    return Finish(std::move(c), 0.001f, 0.05f);
}

SoundClipData Sounds::MakeClick() {
    SoundClipData c = Clip("click", 0.09f);
    AddGlide(c.samples, 0.0f, 620.0f, 420.0f, 0.02f, 0.012f, 0.8f);
    AddNoise(
        c.samples, 0.0f, 0.03f, 77u, 1.5f, [](float) { return 2200.0f; },
        [](float u) { return 0.9f * std::exp(-u * 8.0f); });
    Synth::LowPass(c.samples, 7000.0f);
    return Finish(std::move(c), 0.0005f, 0.03f);
}

SoundClipData Sounds::MakeRewind() {
    SoundClipData c = Clip("rewind", 0.45f);
    // A whoosh that swells like a sound played backwards, then stops short with a small tail.
    AddNoise(
        c.samples, 0.0f, 0.45f, 4242u, 2.5f, [](float u) { return 600.0f * std::pow(4.5f, u); },
        [](float u) {
            // Both branches equal 1 at u = 0.78, about 0.35 s in, so the swell turns into the tail
            // without a jump.
            const float swell = std::pow(std::min(u / 0.78f, 1.0f), 2.5f);
            return u < 0.78f ? swell : std::exp(-(u - 0.78f) * 22.0f);
        });
    // A faint reversed ring under it.
    std::vector<float> ring(c.samples.size(), 0.0f);
    // Rendered into its own buffer because it must be complete before it can be read backwards.
    Synth::AddTone(ring, 0.0f, Synth::MidiToHz(84), 0.25f, kGlass, 0.002f);
    // Matches the peak of the whoosh, so the reversed strike lands on it. It must not exceed the
    // clip length, as the loop below begins reading at ring[cut - 1].
    const size_t cut = static_cast<size_t>(0.35f * kRate);
    for (size_t i = 0; i < cut && i < c.samples.size(); ++i) c.samples[i] += ring[cut - 1 - i];
    return Finish(std::move(c), 0.01f, 0.05f);
}

SoundClipData Sounds::MakeMoreTube() {
    SoundClipData c = Clip("moreTube", 0.6f);
    AddGlide(c.samples, 0.0f, 420.0f, 170.0f, 0.06f, 0.045f, 0.9f);
    const Partials clink = {{1.0f, 1.0f, 0.20f}, {2.32f, 0.45f, 0.09f}, {4.25f, 0.2f, 0.04f}};
    Synth::AddTone(c.samples, 0.035f, 2637.0f, 0.35f, clink, 0.001f);
    Synth::AddTone(c.samples, 0.095f, 3520.0f, 0.18f, clink, 0.001f);
    Synth::Reverb(c.samples, 0.2f);
    return Finish(std::move(c), 0.001f, 0.12f);
}

std::vector<SoundClipData> Sounds::MakeVictories() {
    std::vector<SoundClipData> out;
    for (int i = 0; i < kVictories; ++i) out.push_back(MakeVictory(i));
    return out;
}

SoundClipData Sounds::MakeVictory(int i) {
    if (i == 0) {
        // Major arpeggio on a mallet, resolving into a bell chord.
        SoundClipData c = Clip("victory1", 1.9f);
        const float run[4] = {72, 76, 79, 84};
        for (int k = 0; k < 4; ++k)
            Synth::AddTone(c.samples, 0.01f + k * 0.11f, Synth::MidiToHz(run[k]), 0.45f, kMallet, 0.002f);
        for (float n : {76.0f, 79.0f, 84.0f, 88.0f})
            Synth::AddTone(c.samples, 0.50f, Synth::MidiToHz(n), 0.22f, kBell, 0.004f);
        Synth::Reverb(c.samples, 0.32f);
        return Finish(std::move(c), 0.002f, 0.35f);
    }
    if (i == 1) {
        // A quick pentatonic run up to a shimmering high chord.
        SoundClipData c = Clip("victory2", 1.7f);
        const float run[6] = {67, 69, 71, 74, 76, 79};
        for (int k = 0; k < 6; ++k)
            Synth::AddTone(c.samples, 0.01f + k * 0.07f, Synth::MidiToHz(run[k]), 0.38f, kBell, 0.002f);
        for (float n : {79.0f, 83.0f, 86.0f, 91.0f}) {
            for (float detune : {0.998f, 1.002f}) {
                Synth::AddTone(c.samples, 0.46f, Synth::MidiToHz(n) * detune, 0.09f, kBell, 0.01f);
            }
        }
        Synth::Echo(c.samples, 0.16f, 0.25f, 0.25f);
        Synth::Reverb(c.samples, 0.30f);
        return Finish(std::move(c), 0.002f, 0.35f);
    }
    // Two soft chords: the dominant, then home.
    SoundClipData c = Clip("victory3", 1.8f);
    for (float n : {67.0f, 71.0f, 74.0f})
        Synth::AddTone(c.samples, 0.01f, Synth::MidiToHz(n), 0.26f, kMallet, 0.003f);
    for (float n : {72.0f, 76.0f, 79.0f, 84.0f})
        Synth::AddTone(c.samples, 0.30f, Synth::MidiToHz(n), 0.24f, kBell, 0.003f);
    Synth::AddTone(c.samples, 0.30f, Synth::MidiToHz(48), 0.3f, kMallet, 0.005f);
    Synth::Reverb(c.samples, 0.32f);
    return Finish(std::move(c), 0.002f, 0.35f);
}

SoundClipData Sounds::MakeError() {
    SoundClipData c = Clip("error", 0.32f);
    AddGlide(c.samples, 0.0f, 150.0f, 88.0f, 0.12f, 0.07f, 0.9f);
    AddGlide(c.samples, 0.0f, 300.0f, 176.0f, 0.12f, 0.03f, 0.2f);
    AddNoise(
        c.samples, 0.0f, 0.04f, 99u, 0.9f, [](float) { return 500.0f; },
        [](float u) { return 0.5f * (1 - u); });
    Synth::LowPass(c.samples, 1400.0f);
    return Finish(std::move(c), 0.002f, 0.08f);
}

SoundClipData Sounds::MakeX4Bonus() {
    SoundClipData c = Clip("x4Bonus", 1.6f);
    // Ten bell notes climbing a major pentatonic scale, with high glints sprinkled over them.
    const int scale[5] = {0, 2, 4, 7, 9};
    for (int i = 0; i < 10; ++i) {
        const float note = 72.0f + 12.0f * (i / 5) + scale[i % 5];
        Synth::AddTone(c.samples, 0.01f + i * 0.05f, Synth::MidiToHz(note), 0.30f + 0.02f * i, kBell, 0.002f);
    }
    AddGlints(c.samples, {5150u, 16, 0.05f, 0.9f, 3500.0f, 7000.0f, 1.1f, 0.06f, 0.04f, 0.10f});
    Synth::Echo(c.samples, 0.12f, 0.3f, 0.25f);
    Synth::Reverb(c.samples, 0.32f);
    return Finish(std::move(c), 0.002f, 0.3f);
}

SoundClipData Sounds::MakeUnlock() {
    SoundClipData c = Clip("unlock", 1.7f);
    AddNoise(
        c.samples, 0.0f, 0.55f, 3131u, 3.0f, [](float u) { return 400.0f * std::pow(7.0f, u); },
        [](float u) { return 0.35f * std::sin(3.14159f * std::pow(u, 0.7f)); });
    for (float n : {84.0f, 88.0f, 91.0f, 95.0f}) {
        // Higher notes enter slightly later, at 0, 24, 42 and 66 ms, like a strum.
        Synth::AddTone(c.samples, 0.45f + (n - 84.0f) * 0.006f, Synth::MidiToHz(n), 0.22f, kBell, 0.003f);
    }
    Synth::AddTone(c.samples, 0.45f, Synth::MidiToHz(60), 0.25f, kMallet, 0.004f);
    Synth::Reverb(c.samples, 0.35f);
    return Finish(std::move(c), 0.01f, 0.3f);
}

namespace {
// The effects in their order (MakeEffects keeps it): those before the jingles, and those after them.
using EffectMaker = SoundClipData (*)();
const EffectMaker kBeforeVictories[] = {
    [] { return Sounds::MakePour(0); }, [] { return Sounds::MakePour(1); }, &Sounds::MakeTubeComplete,
    &Sounds::MakeCorkChime,             &Sounds::MakeFinalChime,            &Sounds::MakeDropCollect,
    &Sounds::MakeClick,                 &Sounds::MakeRewind,                &Sounds::MakeMoreTube};
const EffectMaker kAfterVictories[] = {&Sounds::MakeError, &Sounds::MakeX4Bonus, &Sounds::MakeUnlock};
constexpr int kBefore = static_cast<int>(std::size(kBeforeVictories));
}  // namespace

int Sounds::EffectCount() {
    return kBefore + kVictories + static_cast<int>(std::size(kAfterVictories));
}

SoundClipData Sounds::MakeEffect(int i) {
    if (i < 0 || i >= EffectCount()) return SoundClipData{};
    if (i < kBefore) return kBeforeVictories[i]();
    if (i < kBefore + kVictories) return MakeVictory(i - kBefore);
    return kAfterVictories[i - kBefore - kVictories]();
}

std::vector<SoundClipData> Sounds::MakeEffects() {
    std::vector<SoundClipData> all;
    for (int i = 0; i < EffectCount(); ++i) all.push_back(MakeEffect(i));
    return all;
}

std::vector<SoundClipData> Sounds::MakeMusicTracks() {
    return Music::MakeTracks();
}

// Integers are split into bytes by hand, low byte first as WAV requires, so the result doesn't
// depend on the host's byte order. An existing file at the path is overwritten.
bool Sounds::WriteWav(const SoundClipData& clip, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    auto u32 = [&](uint32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    std::fwrite("RIFF", 1, 4, f);
    // Counts everything after this field: 4 bytes of "WAVE", 24 of format chunk and 8 of data
    // header, then the samples. 79380 samples give 158760 data bytes and 158796 here.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(clip.sampleRate));
    // Bytes per second, then bytes per sample frame, then bits per sample; all three must change
    // together if the format does.
    u32(static_cast<uint32_t>(clip.sampleRate) * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    std::vector<int16_t> pcm(clip.samples.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Clamping first prevents overflow of the 16-bit range; -1 becomes -32767, symmetric with
        // +1.
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(clip.samples[i], -1.0f, 1.0f) * 32767.0f));
    }
    bool ok = true;
    for (int16_t s : pcm) {
        const uint8_t b[2] = {uint8_t(s & 0xff), uint8_t((s >> 8) & 0xff)};
        ok = ok && std::fwrite(b, 1, 2, f) == 2;
    }
    // fclose stands first so the file is closed even after a failed write, and its own result
    // catches data that could not be flushed.
    return std::fclose(f) == 0 && ok;
}
