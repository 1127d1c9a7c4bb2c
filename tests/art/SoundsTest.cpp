// Synthesised clips: the declared lengths, clean samples at the agreed levels, a pouring sound that
// really climbs and sounds all the way through, and music that starts and ends in silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

#include "art/Music.h"
#include "art/Sounds.h"
#include "art/Synth.h"

namespace {
// Checks synthesised sound and music clips by measuring their samples instead of comparing them
// with stored recordings. Small helpers reduce a range of samples to a peak, a loudness, a
// crossing rate or a finiteness flag, and the tests hold these against limits. The effects and
// tracks are generated once, on first use, and shared by the tests, which only read them.
// Repeatability is checked by synthesising a clip again, and the file writer by reading its bytes
// back from a temporary file.
float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// Clamps only the upper end, so a start beyond the samples leaves from greater than to. The guard
// on the return then gives 0 and avoids both a division by zero and a wrapped unsigned difference.
float Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? static_cast<float>(std::sqrt(sum / (to - from))) : 0.0f;
}

// Zero crossings per second: a cheap stand-in for how high a noisy sound sits.
float CrossingRate(const std::vector<float>& s, size_t from, size_t to, int rate) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n * static_cast<float>(rate) / (to - from);
}

// Needed beside the peak check: std::max(p, NaN) keeps p, so Peak passes over NaN samples without
// a trace.
bool AllFinite(const std::vector<float>& s) {
    for (float v : s) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

struct Expect {
    // Must equal the clip's own name exactly, since Find compares whole strings.
    const char* name;
    // Equal limits, as for the pours, demand that length to within the 1 ms tolerance used in the
    // test.
    float minSeconds, maxSeconds;
};

const Expect kEffects[] = {
    {"pour", 1.8f, 1.8f},         {"pour2", 1.8f, 1.8f},      {"tubeComplete", 0.5f, 2.0f},
    {"dropCollect", 0.05f, 0.4f}, {"click", 0.03f, 0.2f},     {"rewind", 0.2f, 0.8f},
    {"moreTube", 0.2f, 1.0f},     {"victory1", 1.0f, 2.2f},   {"victory2", 1.0f, 2.2f},
    {"error", 0.1f, 0.6f},        {"x4Bonus", 0.8f, 2.0f},    {"unlock", 0.8f, 2.0f},
    {"corkChime", 0.5f, 1.5f},    {"finalChime", 1.2f, 2.2f},
};

// The static vector lives until the program ends, so the pointers Find returns into it stay valid
// across tests.
const std::vector<SoundClipData>& Effects() {
    static const std::vector<SoundClipData> all = Sounds::MakeEffects();
    return all;
}

const std::vector<SoundClipData>& Tracks() {
    static const std::vector<SoundClipData> all = Sounds::MakeMusicTracks();
    return all;
}

const SoundClipData* Find(const char* name) {
    for (const auto& c : Effects()) {
        if (c.name == name) return &c;
    }
    return nullptr;
}
}  // namespace

TEST(Sounds, EveryEffectHasItsLengthAndCleanSamplesAtMinusThreeDb) {
    std::set<std::string> names;
    for (const auto& c : Effects()) names.insert(c.name);
    // A set drops duplicates, so equal sizes prove the names unique. Find returns the first match
    // and would otherwise hide a second clip of the same name.
    EXPECT_EQ(names.size(), Effects().size());
    for (const auto& e : kEffects) {
        const SoundClipData* c = Find(e.name);
        ASSERT_NE(c, nullptr) << e.name;
        EXPECT_EQ(c->sampleRate, 44100);
        EXPECT_GE(c->Seconds(), e.minSeconds - 1e-3f) << e.name;
        EXPECT_LE(c->Seconds(), e.maxSeconds + 1e-3f) << e.name;
        EXPECT_TRUE(AllFinite(c->samples)) << e.name;
        const float peak = Peak(c->samples);
        EXPECT_LE(peak, 1.0f) << e.name;
        // -3 dB is a peak of about 0.708, and the tolerance admits roughly 0.684 to 0.733.
        EXPECT_NEAR(20.0f * std::log10(peak), -3.0f, 0.3f) << e.name;
        // No click at either end.
        EXPECT_LT(std::fabs(c->samples.front()), 0.02f) << e.name;
        EXPECT_LT(std::fabs(c->samples.back()), 0.02f) << e.name;
    }
}

TEST(Sounds, PourIsExactlyFourSlotsLongAndClimbsAsTheTubeFills) {
    for (const char* name : {"pour", "pour2"}) {
        const SoundClipData* c = Find(name);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->samples.size(), 79380u);  // 1.8 s: the game starts it at quarters of its length
        // 79380 / 4 = 19845 samples, or 0.45 s.
        const size_t q = c->samples.size() / 4;
        // Each quarter carries sound, since a pour may start at any of them.
        for (int k = 0; k < 4; ++k)
            EXPECT_GT(Rms(c->samples, k * q, (k + 1) * q), 0.03f) << name << " quarter " << k;
        // Both windows leave out a quarter of q at the clip's outer end: 4961 to 19845 here and
        // 59535 to 74419 below. They are equally long, and the clip's start and end do not colour
        // the comparison.
        const float first = CrossingRate(c->samples, q / 4, q, 44100);
        const float last = CrossingRate(c->samples, 3 * q, 4 * q - q / 4, 44100);
        EXPECT_GT(last, first * 1.4f) << name;
    }
}

TEST(Sounds, SeveralVictoryJingles) {
    const auto v = Sounds::MakeVictories();
    ASSERT_GE(v.size(), 2u);
    EXPECT_NE(v[0].samples, v[1].samples);
}

TEST(Sounds, SameClipsOnEveryRun) {
    // Compares a fresh synthesis with the cached one sample by sample, so unseeded randomness or
    // state left over from other clips would show.
    EXPECT_EQ(Sounds::MakePour(0).samples, Find("pour")->samples);
    EXPECT_EQ(Sounds::MakeX4Bonus().samples, Find("x4Bonus")->samples);
    EXPECT_NE(Sounds::MakePour(0).samples, Sounds::MakePour(1).samples);
}

// A first start makes the effects one at a time, so each must be the very effect made with the rest,
// in the same place of the list.
TEST(Sounds, EachEffectMadeOnItsOwnIsTheOneMadeWithTheRest) {
    ASSERT_EQ(Sounds::EffectCount(), static_cast<int>(Effects().size()));
    for (int i = 0; i < Sounds::EffectCount(); ++i) {
        const SoundClipData alone = Sounds::MakeEffect(i);
        EXPECT_EQ(alone.name, Effects()[static_cast<size_t>(i)].name) << i;
        EXPECT_EQ(alone.sampleRate, Effects()[static_cast<size_t>(i)].sampleRate) << i;
        EXPECT_EQ(alone.samples, Effects()[static_cast<size_t>(i)].samples) << i;
    }
    EXPECT_TRUE(Sounds::MakeEffect(Sounds::EffectCount()).samples.empty());
}

TEST(Music, TwoOrMoreCalmTracksThatStartAndEndInSilence) {
    ASSERT_GE(Tracks().size(), 2u);
    for (const auto& t : Tracks()) {
        EXPECT_EQ(t.sampleRate, 44100);
        EXPECT_GE(t.Seconds(), 60.0f) << t.name;
        EXPECT_LE(t.Seconds(), 90.0f) << t.name;
        EXPECT_TRUE(AllFinite(t.samples)) << t.name;
        // Loud enough to be heard beside the effects at the game's music volume (the mixed levels are
        // compared in the flow tests), with the loudest moments kept under the ceiling.
        const float peak = Peak(t.samples);
        EXPECT_LE(20.0f * std::log10(peak), Music::kPeakDb + 0.01f) << t.name;
        EXPECT_GT(20.0f * std::log10(peak), Music::kPeakDb - 3.0f) << t.name;
        EXPECT_NEAR(20.0f * std::log10(Rms(t.samples, 0, t.samples.size())), Music::kLoudnessDb, 1.5f)
            << t.name;
        // First and last 10 ms near silence, so one track can follow another (or itself) smoothly.
        const size_t tenMs = 441;
        EXPECT_LT(Peak(t.samples, 0, tenMs), 1e-3f) << t.name;
        EXPECT_LT(Peak(t.samples, t.samples.size() - tenMs), 1e-3f) << t.name;
        // And music all the way in between: no silent stretch of a second in the middle.
        for (size_t s = t.samples.size() / 20; s + 44100 < t.samples.size() * 19 / 20; s += 22050) {
            EXPECT_GT(Rms(t.samples, s, s + 44100), 0.01f) << t.name << " at " << s / 44100.0f << " s";
        }
    }
    EXPECT_NE(Tracks()[0].samples.size(), Tracks()[1].samples.size());
}

TEST(Sounds, WavFileHasAValidHeader) {
    const SoundClipData* c = Find("click");
    ASSERT_NE(c, nullptr);
    const std::string path = ::testing::TempDir() + "click.wav";
    ASSERT_TRUE(Sounds::WriteWav(*c, path));
    std::ifstream f(path, std::ios::binary);
    // The extra parentheses around the first argument stop the line from being parsed as a
    // function declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // 44 header bytes plus two per sample, as for 16-bit mono. Being an assertion, it also keeps
    // the fixed offsets below inside the buffer.
    ASSERT_EQ(bytes.size(), 44 + c->samples.size() * 2);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
    // Reads little-endian. Each byte goes through uint8_t because char may be signed: 44100 is
    // stored as 44 AC 00 00 in hex, and a sign-extended AC would fill the upper bits.
    const auto u32 = [&](size_t p) {
        return uint32_t(uint8_t(bytes[p])) | uint32_t(uint8_t(bytes[p + 1])) << 8 |
               uint32_t(uint8_t(bytes[p + 2])) << 16 | uint32_t(uint8_t(bytes[p + 3])) << 24;
    };
    EXPECT_EQ(u32(24), 44100u);
    // In this 44-byte layout, offset 24 holds the sample rate and offset 40 the size of the sample
    // data in bytes.
    EXPECT_EQ(u32(40), c->samples.size() * 2);
    std::remove(path.c_str());
}

// The music's samples, bit for bit, as the tracks have always been made: however the making is
// arranged (all at once or a block at a time), players hear the same music and caches stay valid.
TEST(Music, TheTracksAreTheSameSamplesAsEver) {
    auto fnv = [](const std::vector<float>& s) {
        uint64_t h = 1469598103934665603ull;
        const auto* b = reinterpret_cast<const unsigned char*>(s.data());
        for (size_t i = 0; i < s.size() * sizeof(float); ++i) h = (h ^ b[i]) * 1099511628211ull;
        return h;
    };
    const uint64_t expected[] = {0xae3543d687bcd9c7ull, 0x8de709c5ccebc84dull};
    ASSERT_EQ(Tracks().size(), std::size(expected));
    for (size_t t = 0; t < Tracks().size(); ++t) {
        EXPECT_EQ(fnv(Tracks()[t].samples), expected[t]) << Tracks()[t].name;
    }
}

// A track made as it is heard gives, read in pieces of any size, sample for sample the track made
// whole. Read out of order (a seek back, a loop to the start, a stretch across the end), it is still
// the same samples, with silence past its end.
TEST(Music, ATrackMadeAsItIsHeardIsTheTrackMadeWhole) {
    for (size_t t = 0; t < Tracks().size(); ++t) {
        const std::vector<float>& whole = Tracks()[t].samples;
        Music::Track track(static_cast<int>(t));
        ASSERT_EQ(track.length(), whole.size());
        std::vector<float> heard(whole.size(), 1.0f);
        const size_t pieces[] = {1, 8192, 16383, 16385, 176400, 7, 40000};
        for (size_t first = 0, k = 0; first < whole.size(); ++k) {
            const size_t n = std::min(pieces[k % std::size(pieces)], whole.size() - first);
            track.Read(first, n, heard.data() + first);
            first += n;
        }
        for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(heard[i], whole[i]) << t << " in order, at " << i;

        struct Jump {
            size_t first, count;
        };
        const size_t half = whole.size() / 2, end = whole.size();
        const Jump jumps[] = {{half, 5000},       {1000, 30000},  {end - 300, 1000}, {0, 100},
                              {half + 17, 20000}, {end + 10, 50}, {half + 16, 100}};
        for (const Jump& j : jumps) {
            std::vector<float> got(j.count, 1.0f);
            track.Read(j.first, j.count, got.data());
            for (size_t i = 0; i < j.count; ++i) {
                const float want = j.first + i < end ? whole[j.first + i] : 0.0f;
                ASSERT_EQ(got[i], want) << t << " from " << j.first << ", at " << i;
            }
        }
    }
    std::vector<float> none(10, 1.0f);
    Music::Track missing(Music::TrackCount());
    EXPECT_EQ(missing.length(), 0u);
    missing.Read(0, none.size(), none.data());
    EXPECT_EQ(none, std::vector<float>(10, 0.0f));
}

// Long layers are made a stretch at a time: cut into uneven pieces, a tone, the echo and the
// upsampling give sample for sample what they give made whole. A held tone with its release, a struck
// one that stops once quiet, one cut off by the buffer's end, one that starts inside a piece.
TEST(Synth, SoundsMadeAPieceAtATimeAreTheSameSamplesAsMadeWhole) {
    const std::vector<Synth::Partial> pad = {{1.0f, 1.0f, 0.0f}, {2.0f, 0.18f, 0.0f}, {3.0f, 0.05f, 0.0f}};
    const std::vector<Synth::Partial> struck = {{1.0f, 1.0f, 0.05f}, {3.93f, 0.16f, 0.02f}};
    const int rate = 11025;
    const size_t total = 30000;
    struct Case {
        float start, freq, amp, attack, hold, release;
        const std::vector<Synth::Partial>* partials;
    };
    const Case cases[] = {{0.1f, 220.0f, 0.03f, 0.9f, 0.6f, 0.4f, &pad},
                          {0.37f, 660.0f, 0.2f, 0.004f, 0.0f, 0.0f, &struck},
                          {2.5f, 110.0f, 0.2f, 0.02f, 0.3f, 2.6f, &pad},
                          {0.0f, 330.0f, 0.1f, 0.012f, 0.0f, 0.0f, &pad}};
    const size_t pieces[] = {1, 255, 256, 257, 1000, 4096, 7};
    std::vector<float> whole(total, 0.0f);
    for (const Case& c : cases)
        Synth::AddTone(whole, c.start, c.freq, c.amp, *c.partials, c.attack, c.hold, c.release, rate);
    std::vector<float> echoed = whole;
    Synth::Echo(echoed, 0.3f, 0.32f, 0.35f, rate);

    std::vector<Synth::Tone> tones;
    for (const Case& c : cases)
        tones.emplace_back(c.start, c.freq, c.amp, *c.partials, c.attack, c.hold, c.release, rate, total);
    Synth::EchoLine echo(0.3f, 0.32f, 0.35f, rate);
    std::vector<float> pieced(total, 0.0f), pieceEchoed(total, 0.0f);
    for (size_t first = 0, k = 0; first < total; ++k) {
        const size_t n = std::min(pieces[k % std::size(pieces)], total - first);
        for (Synth::Tone& t : tones) t.AddTo(pieced.data() + first, first, n);
        std::copy_n(pieced.begin() + static_cast<long>(first), n,
                    pieceEchoed.begin() + static_cast<long>(first));
        echo.Process(pieceEchoed.data() + first, n);
        first += n;
    }
    for (size_t i = 0; i < total; ++i) ASSERT_EQ(pieced[i], whole[i]) << "tones, sample " << i;
    for (size_t i = 0; i < total; ++i) ASSERT_EQ(pieceEchoed[i], echoed[i]) << "echo, sample " << i;
    EXPECT_TRUE(tones[1].finished()) << "the struck tone stopped once quiet";

    // Upsampled from a window of the low sound, a block at a time, as from the whole of it.
    const size_t outTotal = total * 4;
    std::vector<float> up(outTotal, 0.0f), upPieced(outTotal, 0.0f);
    Synth::AddUpsampled(up, whole, 4);
    for (size_t first = 0; first < outTotal; first += 5000) {
        const size_t n = std::min<size_t>(5000, outTotal - first);
        const size_t from = first / 4 > 0 ? first / 4 - 1 : 0, to = std::min(total, (first + n - 1) / 4 + 3);
        const std::vector<float> window(whole.begin() + static_cast<long>(from),
                                        whole.begin() + static_cast<long>(to));
        Synth::AddUpsampled(upPieced.data() + first, first, n, window.data(), from, total, 4);
    }
    EXPECT_EQ(upPieced, up);
}
