// Synthesis building blocks. Per-sample work is kept to table look-ups and multiplies so that all the
// game's clips, music included, are made in well under a second at start-up.
#include "art/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr int kTable = 4096;
constexpr float kTwoPi = 6.28318530718f;

const std::array<float, kTable + 1>& SineTable() {
    static const std::array<float, kTable + 1> t = [] {
        std::array<float, kTable + 1> a{};
        for (int i = 0; i <= kTable; ++i)
            a[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979 * i / kTable));
        return a;
    }();
    return t;
}

// Table look-up for a phase already in [0, 1): no floor call in the inner loops.
inline float SineUnit(const float* t, float phase) {
    const float x = phase * kTable;
    const int i = std::min(static_cast<int>(x), kTable - 1);
    const float f = x - i;
    return t[i] + (t[i + 1] - t[i]) * f;
}
}  // namespace

float Synth::Sine(float phase) {
    int whole = static_cast<int>(phase);
    if (phase < whole) --whole;  // floor for negative phases
    return SineUnit(SineTable().data(), phase - whole);
}

float Synth::Svf::Process(float x, float cutoffHz, float q) {
    const float f = 2.0f * std::sin(3.14159265f * std::min(cutoffHz, kRate * 0.16f) / kRate);
    const float damp = 1.0f / std::max(0.5f, q);
    low_ += f * band_;
    high_ = x - low_ - damp * band_;
    band_ += f * high_;
    return band_;
}

namespace {
// One output sample of K damped phasors (their imaginary parts summed), each advanced one step.
template <int K>
[[gnu::always_inline]] inline float PhasorStep(float (&r)[K], float (&im)[K], const float (&cr)[K],
                                               const float (&ci)[K]) {
    float sum = 0.0f;
#pragma GCC unroll 8
    for (int j = 0; j < K; ++j) {
        const float nr = r[j] * cr[j] - im[j] * ci[j];
        im[j] = r[j] * ci[j] + im[j] * cr[j];
        r[j] = nr;
        sum += im[j];
    }
    return sum;
}

}  // namespace

// The inner loop of a tone for exactly K partials, so the phasors stay in registers: samples from the
// tone's start up to `upto`, written to out[i - offset]. The quiet check falls after the same stretches
// however the tone is cut into pieces.
template <int K>
void Synth::Tone::Run(float* __restrict out, int offset, int upto) {
    float r[K], im[K], cr[K], ci[K];
    for (int j = 0; j < K; ++j) {
        r[j] = r_[j];
        im[j] = im_[j];
        cr[j] = cr_[j];
        ci[j] = ci_[j];
    }
    int i = i_;
    const int attackEnd = std::min(attackN_, upto);
    for (; i < attackEnd; ++i) {
        const float u = static_cast<float>(i) / attackN_;
        out[i - offset] += PhasorStep<K>(r, im, cr, ci) * (u * u * (3 - 2 * u));
    }
    constexpr int kBlock = 256;
    while (i >= attackN_ && i < n_ && i < upto && !done_) {
        if (chunkEnd_ < 0) {
            if (!released_ && i >= holdN_) {
                for (int j = 0; j < K; ++j) {
                    cr[j] *= relK_;
                    ci[j] *= relK_;
                }
                released_ = true;
            }
            chunkEnd_ = std::min(n_, released_ ? i + kBlock : std::min(holdN_, i + kBlock));
        }
        const int end = std::min(chunkEnd_, upto);
        for (; i < end; ++i) out[i - offset] += PhasorStep<K>(r, im, cr, ci);
        if (i < chunkEnd_) break;  // the stretch goes on in the next piece
        chunkEnd_ = -1;
        if (released_) {
            float e = 0.0f;
            for (int j = 0; j < K; ++j) e += r[j] * r[j] + im[j] * im[j];
            if (e < quiet_ * quiet_) done_ = true;
        }
    }
    if (i >= n_) done_ = true;
    i_ = i;
    for (int j = 0; j < K; ++j) {
        r_[j] = r[j];
        im_[j] = im[j];
        cr_[j] = cr[j];
        ci_[j] = ci[j];
    }
}

Synth::Tone::Tone(float start, float freq, float amp, const std::vector<Partial>& partials, float attack,
                  float hold, float release, int rate, size_t total) {
    s0_ = static_cast<int>(start * rate + 0.5f);
    if (s0_ >= static_cast<int>(total) || amp <= 0) {
        done_ = true;
        return;
    }
    // Each partial is a damped rotating phasor: one complex multiply per sample gives both the sine and
    // its exponential decay, and the partials run side by side in one loop.
    for (const Partial& p : partials) {
        const double f = static_cast<double>(freq) * p.ratio;
        if (k_ == kMaxPartials || f >= rate * 0.45) continue;
        const double dec = p.decay > 0 ? std::exp(-1.0 / (p.decay * rate)) : 1.0;
        const double w = 2.0 * 3.14159265358979 * f / rate;
        cr_[k_] = static_cast<float>(dec * std::cos(w));
        ci_[k_] = static_cast<float>(dec * std::sin(w));
        r_[k_] = amp * p.amp;
        im_[k_] = 0.0f;
        ++k_;
    }
    n_ = static_cast<int>(total) - s0_;
    attackN_ = std::min(n_, std::max(1, static_cast<int>(attack * rate + 0.5f)));
    holdN_ = hold > 0 ? std::min(n_, static_cast<int>(hold * rate + 0.5f)) : -1;
    released_ = holdN_ < 0;
    relK_ = release > 0 ? static_cast<float>(std::exp(-4.0 / (release * rate))) : 1.0f;  // -35 dB
    // Done once the note has fallen 60 dB below its start (or under -100 dBFS): a tail that quiet is
    // lost under everything else in the mix.
    quiet_ = std::max(1e-5f, amp * 1e-3f);
    if (k_ == 0) done_ = true;
}

void Synth::Tone::AddTo(float* out, size_t first, size_t count) {
    if (done_ || first + count <= static_cast<size_t>(s0_)) return;
    const int offset = static_cast<int>(first) - s0_;
    const int upto = std::min(n_, offset + static_cast<int>(count));
    switch (k_) {
        case 1:
            Run<1>(out, offset, upto);
            break;
        case 2:
            Run<2>(out, offset, upto);
            break;
        case 3:
            Run<3>(out, offset, upto);
            break;
        case 4:
            Run<4>(out, offset, upto);
            break;
        case 5:
            Run<5>(out, offset, upto);
            break;
        case 6:
            Run<6>(out, offset, upto);
            break;
        default:
            break;
    }
}

void Synth::AddTone(std::vector<float>& buf, float start, float freq, float amp,
                    const std::vector<Partial>& partials, float attack, float hold, float release, int rate) {
    Tone(start, freq, amp, partials, attack, hold, release, rate, buf.size())
        .AddTo(buf.data(), 0, buf.size());
}

void Synth::AddUpsampled(std::vector<float>& out, const std::vector<float>& low, int factor) {
    AddUpsampled(out.data(), 0, out.size(), low, factor);
}

void Synth::AddUpsampled(float* out, size_t first, size_t count, const std::vector<float>& low, int factor) {
    AddUpsampled(out, first, count, low.data(), 0, low.size(), factor);
}

void Synth::AddUpsampled(float* out, size_t first, size_t count, const float* low, size_t lowFirst,
                         size_t lowTotal, int factor) {
    // Cubic (Catmull-Rom) interpolation; the four weights of each sub-position are worked out once.
    constexpr int kMaxFactor = 8;
    factor = std::clamp(factor, 1, kMaxFactor);
    float w[kMaxFactor][4];
    for (int f = 0; f < factor; ++f) {
        const float t = static_cast<float>(f) / factor, t2 = t * t, t3 = t2 * t;
        w[f][0] = 0.5f * (-t3 + 2 * t2 - t);
        w[f][1] = 0.5f * (3 * t3 - 5 * t2 + 2);
        w[f][2] = 0.5f * (-3 * t3 + 4 * t2 + t);
        w[f][3] = 0.5f * (t3 - t2);
    }
    const int m = static_cast<int>(lowTotal);
    const float* base = low - lowFirst;  // indexed by the sound's own sample numbers
    auto at = [&](int i) { return base[std::clamp(i, 0, m - 1)]; };
    // Each low sample's four neighbours are fetched once for all the output samples between it and the
    // next (a division per low sample, not per output sample).
    const size_t end = first + count;
    size_t i = first;
    int j = static_cast<int>(i / static_cast<size_t>(factor)),
        f = static_cast<int>(i % static_cast<size_t>(factor));
    for (; i < end && j < m; ++j, f = 0) {
        const float p0 = at(j - 1), p1 = base[j], p2 = at(j + 1), p3 = at(j + 2);
        for (; f < factor && i < end; ++f, ++i)
            out[i - first] += w[f][0] * p0 + w[f][1] * p1 + w[f][2] * p2 + w[f][3] * p3;
    }
}

Synth::Room::Room(float mix, float feedback, float damping)
    : mix_(mix), feedback_(feedback), damping_(damping) {
    for (int c = 0; c < 3; ++c) combs_[c].line.assign(kCombs[c], 0.0f);
    ap_.assign(kAllPass, 0.0f);
}

void Synth::Room::Process(float* buf, size_t n) {
    // Each sample is read dry by the combs before the all-pass writes it back.
    for (size_t i = 0; i < n; ++i) {
        float wet = 0.0f;
        for (int c = 0; c < 3; ++c) {
            Comb& k = combs_[c];
            const float out = k.line[k.pos];
            k.lp = out + (k.lp - out) * damping_;
            k.line[k.pos] = buf[i] + k.lp * feedback_;
            wet += out;
            if (++k.pos == kCombs[c]) k.pos = 0;
        }
        const float x = wet * (1.0f / 3.0f);
        const float d = ap_[apPos_];
        const float y = -0.5f * x + d;
        ap_[apPos_] = x + 0.5f * y;
        if (++apPos_ == kAllPass) apPos_ = 0;
        buf[i] = buf[i] * (1.0f - mix_ * 0.5f) + y * mix_;
    }
}

void Synth::Reverb(std::vector<float>& buf, float mix, float feedback, float damping) {
    Room(mix, feedback, damping).Process(buf.data(), buf.size());
}

void Synth::Echo(std::vector<float>& buf, float delaySec, float feedback, float mix, int rate) {
    EchoLine(delaySec, feedback, mix, rate).Process(buf.data(), buf.size());
}

Synth::EchoLine::EchoLine(float delaySec, float feedback, float mix, int rate)
    : line_(static_cast<size_t>(std::max(1, static_cast<int>(delaySec * rate + 0.5f))), 0.0f),
      feedback_(feedback),
      mix_(mix) {}

void Synth::EchoLine::Process(float* buf, size_t n) {
    const int len = static_cast<int>(line_.size());
    for (size_t i = 0; i < n; ++i) {
        float& s = buf[i];
        const float d = line_[pos_];
        lp_ += (d - lp_) * 0.45f;
        line_[pos_] = s + lp_ * feedback_;
        s += lp_ * mix_;
        if (++pos_ == len) pos_ = 0;
    }
}

void Synth::Fade(std::vector<float>& buf, float inSec, float outSec) {
    Fade(buf.data(), 0, buf.size(), buf.size(), inSec, outSec);
}

void Synth::Fade(float* buf, size_t first, size_t count, size_t total, float inSec, float outSec) {
    const int n = static_cast<int>(total);
    const int fi = std::min(n, Samples(inSec)), fo = std::min(n, Samples(outSec));
    for (int g = static_cast<int>(first); g < static_cast<int>(first + count); ++g) {
        float& s = buf[g - static_cast<int>(first)];
        if (g < fi) {
            const float u = static_cast<float>(g) / fi;
            s *= u * u * (3 - 2 * u);
        }
        const int i = n - 1 - g;  // 0 at the very end
        if (i < fo) {
            const float u = static_cast<float>(i) / fo;
            s *= u * u * (3 - 2 * u);
        }
    }
}

void Synth::Normalize(std::vector<float>& buf, float peakDb) {
    float peak = 0.0f;
    for (float s : buf) peak = std::max(peak, std::fabs(s));
    if (peak <= 0.0f) return;
    const float k = std::pow(10.0f, peakDb / 20.0f) / peak;
    for (float& s : buf) s *= k;
}

void Synth::Loudness(std::vector<float>& buf, float rmsDb, float ceilingDb) {
    Leveller level(rmsDb, ceilingDb);
    level.Measure(buf.data(), buf.size());
    level.Apply(buf.data(), buf.size());
}

void Synth::Leveller::Measure(const float* buf, size_t n) {
    for (size_t i = 0; i < n; ++i) sum_ += double(buf[i]) * buf[i];
    count_ += n;
}

void Synth::Leveller::Apply(float* buf, size_t n) const {
    if (count_ == 0 || sum_ <= 0) return;
    const float rms = static_cast<float>(std::sqrt(sum_ / static_cast<double>(count_)));
    const float k = std::pow(10.0f, rmsDb_ / 20.0f) / rms;
    const float ceiling = std::pow(10.0f, ceilingDb_ / 20.0f);
    const float knee = ceiling * 0.5f;  // 6 dB under the ceiling
    for (size_t i = 0; i < n; ++i) {
        float& s = buf[i];
        const float a = std::fabs(s * k);
        // Above the knee the curve bends toward the ceiling: same value and slope at the knee.
        const float out = a <= knee ? a : knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
        s = std::copysign(out, s);
    }
}

void Synth::LowPass(std::vector<float>& buf, float cutoffHz) {
    float y = 0.0f;
    LowPass(buf.data(), buf.size(), cutoffHz, y);
}

void Synth::LowPass(float* buf, size_t n, float cutoffHz, float& y) {
    const float a = 1.0f - std::exp(-kTwoPi * cutoffHz / kRate);
    for (size_t i = 0; i < n; ++i) {
        y += (buf[i] - y) * a;
        buf[i] = y;
    }
}
