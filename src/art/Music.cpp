// Music composition and rendering. A song is a four-bar chord loop repeated, an intro of pads alone,
// two melody phrases that alternate, and a closing bar on the home chord that rings out.
#include "art/Music.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "art/Synth.h"
#include "engine/Random.h"
#include "engine/services/WorkerPool.h"

namespace {
using Partials = std::vector<Synth::Partial>;

// Soft organ-like pad: held, nearly pure, a little second harmonic.
const Partials kPad = {{1.0f, 1.0f, 0.0f}, {2.0f, 0.18f, 0.0f}, {3.0f, 0.05f, 0.0f}};
const Partials kKalimba = {{1.0f, 1.0f, 0.55f}, {5.95f, 0.10f, 0.05f}, {3.01f, 0.05f, 0.09f}};
const Partials kMallet = {{1.0f, 1.0f, 0.40f}, {3.93f, 0.16f, 0.06f}, {9.2f, 0.03f, 0.02f}};
const Partials kBass = {{1.0f, 1.0f, 1.4f}, {2.0f, 0.25f, 0.5f}};
const Partials kBell = {{1.0f, 1.0f, 0.9f}, {2.0f, 0.20f, 0.4f}, {3.01f, 0.06f, 0.2f}};

struct Chord {
    int bass;                // MIDI note
    std::vector<int> pad;    // MIDI notes of the held voicing
    std::vector<int> tones;  // pitch classes the melody leans on (0..11, relative to C)
};

struct Song {
    const char* name;
    float bpm;
    int cycles;               // times the four-bar loop plays before the closing bar
    std::vector<Chord> loop;  // four bars
    std::vector<int> scale;   // pitch classes of the melody's scale
    int melodyLow, melodyHigh;
    uint64_t seed;
    bool arpeggio;  // broken-chord mallet layer
    const Partials* lead;
};

const Song kSongs[] = {
    {"Drift",
     76.0f,
     6,
     {{48, {55, 59, 62, 64}, {0, 4, 7, 11}},
      {45, {55, 60, 64, 67}, {9, 0, 4, 7}},
      {41, {57, 60, 64, 65}, {5, 9, 0, 4}},
      {43, {55, 59, 62, 67}, {7, 11, 2, 9}}},
     {0, 2, 4, 7, 9},
     72,
     88,
     101,
     false,
     &kKalimba},
    {"Tide",
     68.0f,
     5,
     {{41, {57, 60, 64, 67}, {5, 9, 0, 4}},
      {38, {57, 60, 62, 65}, {2, 5, 9, 0}},
      {46, {58, 62, 65, 69}, {10, 2, 5, 9}},
      {48, {55, 60, 64, 67}, {0, 4, 7, 2}}},
     {5, 7, 9, 0, 2},
     69,
     86,
     202,
     true,
     &kBell},
};

struct Note {
    float beat;  // start, in beats from the bar's start
    int midi;
    float len;  // beats
};

int PitchClass(int midi) {
    return ((midi % 12) + 12) % 12;
}

bool InSet(int midi, const std::vector<int>& set) {
    return std::find(set.begin(), set.end(), PitchClass(midi)) != set.end();
}

// Nearest note to `from` moving `steps` scale degrees (negative goes down), kept inside the range.
int Step(int from, int steps, const Song& s) {
    int n = from;
    const int dir = steps >= 0 ? 1 : -1;
    for (int k = 0; k < std::abs(steps); ++k) {
        do {
            n += dir;
        } while (!InSet(n, s.scale));
    }
    if (n >= s.melodyLow && n <= s.melodyHigh) return n;
    // Turn back at the edges of the range.
    n = from;
    for (int k = 0; k < std::abs(steps); ++k) {
        do {
            n -= dir;
        } while (!InSet(n, s.scale));
    }
    return (n >= s.melodyLow && n <= s.melodyHigh) ? n : from;
}

// One four-bar phrase shaped like an arch: it climbs toward the third bar and settles in the fourth.
// Mostly stepwise; strong beats land on chord tones; the last bar holds a long note.
std::vector<std::vector<Note>> Phrase(const Song& s, Rng& rng) {
    static const std::vector<std::vector<float>> rhythms = {{0, 1, 1.5f, 3},       {0, 1.5f, 2},
                                                            {0.5f, 1, 2, 3, 3.5f}, {0, 2, 3},
                                                            {0, 1, 2, 2.5f, 3},    {0, 0.5f, 1.5f, 2.5f}};
    std::vector<std::vector<Note>> bars(4);
    const float span = static_cast<float>(s.melodyHigh - s.melodyLow);
    int cur = s.melodyLow + static_cast<int>(span * 0.35f);
    while (!InSet(cur, s.loop[0].tones)) ++cur;
    for (int bar = 0; bar < 4; ++bar) {
        const auto& rhythm =
            bar == 3 ? std::vector<float>{0, 1} : rhythms[rng.Range(0, static_cast<int>(rhythms.size()))];
        for (size_t i = 0; i < rhythm.size(); ++i) {
            const float beat = rhythm[i];
            const bool strong = beat == 0.0f || beat == 2.0f;
            const float pos = (bar * 4 + beat) / 16.0f;
            const float target =
                s.melodyLow + span * (0.3f + 0.45f * std::sin(3.14159f * std::min(1.0f, pos * 1.15f)));
            // Step size: mostly one degree, sometimes two, now and then the same note.
            const int roll = rng.Range(0, 20);
            int size = roll < 12 ? 1 : roll < 17 ? 2 : 0;
            if (i == 0 && bar > 0 && size == 0) size = 1;
            const bool towards = rng.Range(0, 20) < 14;
            const int dir = ((cur < target) == towards) ? 1 : -1;
            int next = size == 0 ? cur : Step(cur, dir * size, s);
            if (strong) {
                // Settle on the nearest chord tone.
                for (int d = 0; d < 6; ++d) {
                    if (InSet(next + d * dir, s.loop[bar].tones) && next + d * dir <= s.melodyHigh &&
                        next + d * dir >= s.melodyLow) {
                        next += d * dir;
                        break;
                    }
                    if (InSet(next - d * dir, s.loop[bar].tones) && next - d * dir <= s.melodyHigh &&
                        next - d * dir >= s.melodyLow) {
                        next -= d * dir;
                        break;
                    }
                }
            }
            const float end = i + 1 < rhythm.size() ? rhythm[i + 1] : 4.0f;
            bars[bar].push_back({beat, next, end - beat});
            cur = next;
        }
    }
    return bars;
}

constexpr float kTail = 3.5f;   // the closing chord rings out and the room fades
constexpr float kLead = 0.25f;  // a breath of silence before the first chord
// Pads and bass hold nothing above about 2 kHz, so they are made at a quarter of the rate; the melody
// and arpeggio stay under 9 kHz and are made at half the rate.
constexpr int kLowFactor = 4, kMidFactor = 2;

size_t Length(const Song& s) {
    const float bar = 60.0f / s.bpm * 4;
    return Synth::Samples(kLead + (s.cycles * 4 + 1) * bar + kTail);
}

// A layer at its own rate: its tones in the order they are added (each sample sums them in that order)
// and, for the melody, the echo over the sum.
struct LayerPlan {
    size_t total = 0;
    std::vector<Synth::Tone> tones;
    bool echo = false;
    float echoDelay = 0, echoFeedback = 0, echoMix = 0;
    int rate = Synth::kRate;
};

// The two layers, before they meet in the room.
struct Layers {
    LayerPlan low, melody;
};

Layers PlanLayers(const Song& s) {
    const float beat = 60.0f / s.bpm, bar = beat * 4;
    const int bars = s.cycles * 4 + 1;
    const float lead = kLead;
    const size_t length = Length(s);
    constexpr int kLowRate = Synth::kRate / kLowFactor, kMidRate = Synth::kRate / kMidFactor;
    Layers layers;

    Rng rng(s.seed);
    const auto phraseA = Phrase(s, rng), phraseB = Phrase(s, rng);

    // Each bar in turn: its index, whether it is the closing bar, its chord, its cycle and start time.
    auto eachBar = [&](const auto& visit) {
        for (int b = 0; b < bars; ++b) {
            const bool closing = b == bars - 1;
            visit(b, closing, s.loop[closing ? 0 : b % 4], b / 4, lead + b * bar);
        }
    };

    LayerPlan& low = layers.low;
    low.total = length / kLowFactor + 4;
    low.rate = kLowRate;
    auto addLow = [&low](float start, float freq, float amp, const Partials& partials, float attack,
                         float hold, float release) {
        low.tones.emplace_back(start, freq, amp, partials, attack, hold, release, low.rate, low.total);
    };
    eachBar([&](int, bool closing, const Chord& ch, int cycle, float t0) {
        // Pads: long swells, the closing chord held into the tail.
        const float hold = closing ? bar * 0.6f : bar - 0.35f;
        for (size_t i = 0; i < ch.pad.size(); ++i) {
            // Two voices a few cents apart beat slowly against each other, which keeps the pad alive.
            const float f = Synth::MidiToHz(static_cast<float>(ch.pad[i]));
            for (float detune : {0.9983f, 1.0017f}) {
                addLow(t0 + 0.02f * i, f * detune, 0.03f, kPad, closing ? 0.9f : 1.1f, hold,
                       closing ? 2.6f : 1.6f);
            }
        }
        // Bass on the first beat, a softer touch on the third.
        addLow(t0, Synth::MidiToHz(static_cast<float>(ch.bass)), 0.20f, kBass, 0.012f, 0.0f, 0.0f);
        if (!closing && cycle > 0) {
            addLow(t0 + beat * 2, Synth::MidiToHz(static_cast<float>(ch.bass + 12)), 0.07f, kBass, 0.02f,
                   0.0f, 0.0f);
        }
    });
    LayerPlan& melody = layers.melody;
    melody.total = length / kMidFactor + 4;
    melody.rate = kMidRate;
    auto addMelody = [&melody](float start, float freq, float amp, const Partials& partials) {
        melody.tones.emplace_back(start, freq, amp, partials, 0.004f, 0.0f, 0.0f, melody.rate, melody.total);
    };
    eachBar([&](int b, bool closing, const Chord& ch, int cycle, float t0) {
        // Broken chords in eighths once the intro is over.
        if (s.arpeggio && cycle > 0 && !closing) {
            static const int order[8] = {0, 1, 2, 3, 2, 1, 2, 3};
            for (int e = 0; e < 8; ++e) {
                const int n = ch.pad[order[e]] + 12;
                const float vel = (e % 2 == 0 ? 0.075f : 0.05f);
                addMelody(t0 + e * beat * 0.5f, Synth::MidiToHz(static_cast<float>(n)), vel, kMallet);
            }
        }
        // The melody: silent in the first cycle, phrases A and B alternating after, sparser in the last.
        if (cycle > 0 && !closing) {
            const auto& phrase = (cycle % 2 == 1) ? phraseA : phraseB;
            const bool sparse = cycle == s.cycles - 1;
            for (const Note& n : phrase[b % 4]) {
                if (sparse && n.beat != 0.0f && n.beat != 2.0f) continue;
                const float vel = (n.beat == 0.0f ? 0.30f : 0.22f) * (s.arpeggio ? 0.8f : 1.0f);
                addMelody(t0 + n.beat * beat, Synth::MidiToHz(static_cast<float>(n.midi)), vel, *s.lead);
            }
        }
        if (closing) {
            // Home: the tonic on top, softly.
            int top = s.melodyLow;
            while (PitchClass(top) != PitchClass(ch.bass)) ++top;
            addMelody(t0, Synth::MidiToHz(static_cast<float>(top + 12)), 0.2f, *s.lead);
        }
    });
    // A dotted-eighth echo on the melody, then the shared room.
    melody.echo = true;
    melody.echoDelay = beat * 0.75f;
    melody.echoFeedback = 0.32f;
    melody.echoMix = 0.35f;
    return layers;
}

// A layer made a block at a time from its plan, holding only the samples still to be read: sample for
// sample the layer made whole (every tone added in order, then the echo).
class LayerStream {
public:
    explicit LayerStream(const LayerPlan& plan) : plan_(plan), tones_(plan.tones) {
        if (plan.echo) echo_.emplace(plan.echoDelay, plan.echoFeedback, plan.echoMix, plan.rate);
    }
    // Samples [from, to) of the layer (`to` at most its length), made as far as needed; the samples
    // before `from` are let go, so `from` never goes back. Points at sample `from`.
    const float* Span(size_t from, size_t to) {
        to = std::min(to, plan_.total);
        while (first_ + window_.size() < to) MakeBlock();
        if (from > first_) {
            const size_t drop = std::min(from - first_, window_.size());
            window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop));
            first_ += drop;
        }
        return window_.data();
    }

private:
    static constexpr size_t kBlock = 4096;
    void MakeBlock() {
        const size_t at = first_ + window_.size(), n = std::min(kBlock, plan_.total - at);
        window_.resize(window_.size() + n, 0.0f);
        float* out = window_.data() + window_.size() - n;
        for (size_t t = live_; t < tones_.size(); ++t) tones_[t].AddTo(out, at, n);
        while (live_ < tones_.size() && tones_[live_].finished()) ++live_;
        if (echo_) echo_->Process(out, n);
    }
    const LayerPlan& plan_;
    std::vector<Synth::Tone> tones_;
    std::optional<Synth::EchoLine> echo_;
    std::vector<float> window_;
    size_t first_ = 0;  // the sample window_ starts at
    size_t live_ = 0;   // tones before this one are finished
};

// Adds output samples [first, first + n) of a layer made at 1/`factor` of the rate into `out`.
void AddLayer(float* out, size_t first, size_t n, LayerStream& layer, size_t total, int factor) {
    const size_t f = static_cast<size_t>(factor);
    const size_t from = first / f > 0 ? first / f - 1 : 0;
    const size_t to = std::min(total, (first + n - 1) / f + 3);
    Synth::AddUpsampled(out, first, n, layer.Span(from, to), from, total, factor);
}

// The finished track a block at a time: the layers meet, then the shared room, a gentle low-pass and
// the fades to true silence at both ends, all before the level. The layers are made a block at a time
// along with them, so only a few blocks are ever held, never a whole layer.
class TrackBlocks {
public:
    static constexpr size_t kBlock = 16384;
    TrackBlocks(const Song& s, const Layers& layers)
        : layers_(layers), length_(Length(s)), low_(layers.low), melody_(layers.melody) {}
    // The next block into `block` (room for kBlock samples): how many samples it holds, 0 at the end.
    size_t Next(float* block) {
        const size_t first = first_, n = std::min(kBlock, length_ - first);
        if (n == 0) return 0;
        // Made on a shared worker (measured, or made for the cache): what is asked for meanwhile runs
        // between two blocks. Played as it is made, on the main thread, this does nothing.
        WorkerPool::MakeWay();
        std::fill(block, block + n, 0.0f);
        AddLayer(block, first, n, low_, layers_.low.total, kLowFactor);
        AddLayer(block, first, n, melody_, layers_.melody.total, kMidFactor);
        room_.Process(block, n);
        Synth::LowPass(block, n, 9000.0f, lowPass_);
        Synth::Fade(block, first, n, length_, kLead, kTail * 0.9f);
        first_ += n;
        return n;
    }

private:
    const Layers& layers_;
    size_t length_, first_ = 0;
    Synth::Room room_{0.28f, 0.80f, 0.4f};
    LayerStream low_, melody_;
    float lowPass_ = 0.0f;
};

// The level needs the whole track's loudness first: one pass over the blocks measures it.
Synth::Leveller MeasuredLevel(const Song& s, const Layers& layers) {
    Synth::Leveller level(Music::kLoudnessDb, Music::kPeakDb);
    std::vector<float> block(TrackBlocks::kBlock);
    TrackBlocks blocks(s, layers);
    while (const size_t n = blocks.Next(block.data())) level.Measure(block.data(), n);
    return level;
}

// The finished track, levelled, handed out a block at a time: made twice, once to measure, once to
// hand out.
bool Finish(const Song& s, const Layers& layers, const std::function<bool(const float*, size_t)>& put) {
    const Synth::Leveller level = MeasuredLevel(s, layers);
    std::vector<float> block(TrackBlocks::kBlock);
    TrackBlocks blocks(s, layers);
    while (const size_t n = blocks.Next(block.data())) {
        level.Apply(block.data(), n);
        if (!put(block.data(), n)) return false;
    }
    return true;
}
}  // namespace

std::vector<SoundClipData> Music::MakeTracks() {
    std::vector<SoundClipData> tracks;
    for (int i = 0; i < TrackCount(); ++i) tracks.push_back(MakeTrack(i));
    return tracks;
}

int Music::TrackCount() {
    return static_cast<int>(std::size(kSongs));
}

SoundClipData Music::MakeTrack(int index) {
    if (index < 0 || index >= TrackCount()) return {};
    SoundClipData clip;
    clip.name = kSongs[index].name;
    clip.sampleRate = Synth::kRate;
    clip.samples.reserve(Length(kSongs[index]));
    MakeTrack(index, [&clip](const float* samples, size_t n) {
        clip.samples.insert(clip.samples.end(), samples, samples + n);
        return true;
    });
    return clip;
}

bool Music::MakeTrack(int index, const std::function<bool(const float* samples, size_t n)>& put) {
    if (index < 0 || index >= TrackCount()) return false;
    const Layers layers = PlanLayers(kSongs[index]);
    return Finish(kSongs[index], layers, put);
}

// What a track made as it is heard keeps: its plan and level for good; while it plays, the making
// (the layers' streams, the room) and the last block made. Never moved, as the making points into it.
struct Music::Track::State {
    const Song* song = nullptr;
    Layers layers;
    Synth::Leveller level{Music::kLoudnessDb, Music::kPeakDb};
    size_t length = 0;
    std::optional<TrackBlocks> making;
    std::vector<float> block;
    size_t blockFirst = 0, blockCount = 0;  // the samples `block` holds
};

Music::Track::Track(int index) : state_(std::make_unique<State>()) {
    if (index < 0 || index >= TrackCount()) return;
    State& s = *state_;
    s.song = &kSongs[index];
    s.layers = PlanLayers(*s.song);
    s.level = MeasuredLevel(*s.song, s.layers);
    s.length = Length(*s.song);
}

Music::Track::~Track() = default;

size_t Music::Track::length() const {
    return state_->length;
}

void Music::Track::Read(size_t first, size_t count, float* out) {
    State& s = *state_;
    while (count > 0) {
        if (first >= s.length) {
            std::fill(out, out + count, 0.0f);
            return;
        }
        if (first < s.blockFirst || first >= s.blockFirst + s.blockCount) {
            // Behind the block made last (a seek back, a loop): the track is made again from its start.
            if (!s.making || first < s.blockFirst) {
                s.making.emplace(*s.song, s.layers);
                s.blockFirst = s.blockCount = 0;
            }
            s.block.resize(TrackBlocks::kBlock);
            while (s.blockFirst + s.blockCount <= first) {
                s.blockFirst += s.blockCount;
                s.blockCount = s.making->Next(s.block.data());
                s.level.Apply(s.block.data(), s.blockCount);
            }
            // The last block made: the making lets go of its layers and room until the next hearing.
            if (s.blockFirst + s.blockCount >= s.length) s.making.reset();
        }
        const size_t at = first - s.blockFirst, n = std::min(count, s.blockCount - at);
        std::copy_n(s.block.data() + at, n, out);
        out += n;
        first += n;
        count -= n;
    }
}

size_t Music::TrackLength(int index) {
    return index < 0 || index >= TrackCount() ? 0 : Length(kSongs[index]);
}

std::string Music::TrackName(int index) {
    return index < 0 || index >= TrackCount() ? "" : kSongs[index].name;
}
