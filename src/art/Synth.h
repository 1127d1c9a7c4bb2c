// Small sound-synthesis toolkit behind the game's effects and music: table sine, noise, filters,
// decaying multi-partial tones, a light reverb, fades and normalisation. Everything is deterministic.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

class Synth {
public:
    static constexpr int kRate = 44100;

    // sin(2 pi phase) for phase in [0, 1), from a table with linear interpolation.
    static float Sine(float phase);
    static float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }
    static int Samples(float seconds) { return static_cast<int>(seconds * kRate + 0.5f); }

    // White noise in [-1, 1] from a fixed seed.
    class Noise {
    public:
        explicit Noise(uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
        float Next() {
            s_ ^= s_ << 13;
            s_ ^= s_ >> 17;
            s_ ^= s_ << 5;
            return static_cast<int32_t>(s_) * (1.0f / 2147483648.0f);
        }
        float Uniform(float a, float b) { return a + (b - a) * (Next() * 0.5f + 0.5f); }

    private:
        uint32_t s_;
    };

    // Chamberlin state-variable filter; cutoff and resonance may change every sample.
    class Svf {
    public:
        // Returns the band-pass output; low() and high() give the other two.
        float Process(float x, float cutoffHz, float q);
        float low() const { return low_; }
        float high() const { return high_; }

    private:
        float low_ = 0, band_ = 0, high_ = 0;
    };

    // One partial of a tone: frequency ratio to the fundamental, amplitude, decay time (seconds to 1/e).
    struct Partial {
        float ratio, amp, decay;
    };
    // Adds a struck or held tone to `buf` from `start` seconds: each partial decays on its own; the
    // whole note rises over `attack`, and when `hold` > 0 it is held that long and then released over
    // `release` seconds. Stops computing once inaudible.
    // `rate` lets slow, dark layers (pads, bass) be made at a fraction of the output rate.
    static void AddTone(std::vector<float>& buf, float start, float freq, float amp,
                        const std::vector<Partial>& partials, float attack, float hold = 0.0f,
                        float release = 0.0f, int rate = kRate);
    // The tone AddTone adds, made a stretch at a time into a buffer `total` samples long: a long layer
    // is made in blocks, sample for sample as when made whole. Stretches are asked for in order.
    class Tone {
    public:
        Tone(float start, float freq, float amp, const std::vector<Partial>& partials, float attack,
             float hold, float release, int rate, size_t total);
        // Adds the tone's part of samples [first, first + count) of the buffer into out[0..count).
        void AddTo(float* out, size_t first, size_t count);
        // Nothing more to add: the tone has faded out or reached the end of the buffer.
        bool finished() const { return done_; }

    private:
        template <int K>
        void Run(float* out, int offset, int upto);
        static constexpr int kMaxPartials = 6;
        float r_[kMaxPartials] = {}, im_[kMaxPartials] = {}, cr_[kMaxPartials] = {}, ci_[kMaxPartials] = {};
        int k_ = 0;
        int s0_ = 0, n_ = 0, attackN_ = 0, holdN_ = -1;
        float relK_ = 1.0f, quiet_ = 0.0f;
        int i_ = 0;          // the next sample, from the tone's start
        int chunkEnd_ = -1;  // the end of the stretch after which the tone checks whether it is quiet
        bool released_ = false, done_ = false;
    };
    // Adds `low`, made at 1/`factor` of the rate of `out`, into `out` with cubic interpolation.
    static void AddUpsampled(std::vector<float>& out, const std::vector<float>& low, int factor);
    // The same for `count` samples of the output from sample `first` on, reading a sound `lowTotal`
    // samples long of which `low` holds the samples from `lowFirst` on (as many as these output samples
    // reach, a sample either side included).
    static void AddUpsampled(float* out, size_t first, size_t count, const float* low, size_t lowFirst,
                             size_t lowTotal, int factor);
    // The same for `count` samples of the output from sample `first` on, added into `out[0..count)`:
    // long sounds are finished a block at a time, sample for sample as when made whole.
    static void AddUpsampled(float* out, size_t first, size_t count, const std::vector<float>& low,
                             int factor);

    // Light mono reverb: three damped feedback combs and an all-pass, mixed in by `mix`.
    static void Reverb(std::vector<float>& buf, float mix, float feedback = 0.78f, float damping = 0.35f);
    // The same reverb a block at a time: its combs carry over from one block to the next.
    class Room {
    public:
        Room(float mix, float feedback, float damping);
        void Process(float* buf, size_t n);

    private:
        // Comb lengths in samples, mutually prime, around 30-45 ms: a small, soft room. One all-pass
        // after them smooths the combs' metallic ring.
        static constexpr int kCombs[3] = {1327, 1613, 1949};
        static constexpr int kAllPass = 389;
        struct Comb {
            std::vector<float> line;
            float lp = 0.0f;
            int pos = 0;
        };
        float mix_, feedback_, damping_;
        Comb combs_[3];
        std::vector<float> ap_;
        int apPos_ = 0;
    };
    // Echo of `delaySec` with `feedback`, mixed by `mix`, darkened each repeat.
    static void Echo(std::vector<float>& buf, float delaySec, float feedback, float mix, int rate = kRate);
    // The same echo a block at a time: its line carries over from one block to the next.
    class EchoLine {
    public:
        EchoLine(float delaySec, float feedback, float mix, int rate = kRate);
        void Process(float* buf, size_t n);

    private:
        std::vector<float> line_;
        float feedback_, mix_, lp_ = 0.0f;
        int pos_ = 0;
    };
    static void Fade(std::vector<float>& buf, float inSec, float outSec);
    // The same fades on samples `first..first+count` of a sound `total` samples long, held in `buf`.
    static void Fade(float* buf, size_t first, size_t count, size_t total, float inSec, float outSec);
    // Scales so the highest absolute sample sits at `peakDb` dBFS.
    static void Normalize(std::vector<float>& buf, float peakDb);
    // Scales so the whole buffer's RMS sits at `rmsDb` dBFS, then rounds off what would rise above
    // `ceilingDb` with a soft knee (6 dB wide), so the loud moments lose a little of their edge, not
    // their shape.
    static void Loudness(std::vector<float>& buf, float rmsDb, float ceilingDb);
    // The same in two passes over a sound made a block at a time: Measure every block in order, then
    // Apply to every block.
    class Leveller {
    public:
        Leveller(float rmsDb, float ceilingDb) : rmsDb_(rmsDb), ceilingDb_(ceilingDb) {}
        void Measure(const float* buf, size_t n);
        void Apply(float* buf, size_t n) const;

    private:
        float rmsDb_, ceilingDb_;
        double sum_ = 0;
        size_t count_ = 0;
    };
    static void LowPass(std::vector<float>& buf, float cutoffHz);
    // The same a block at a time: `y` carries the filter from one block to the next (0 at the start).
    static void LowPass(float* buf, size_t n, float cutoffHz, float& y);
};
