// xoshiro256** seeded through splitmix64; mappings written out so every platform agrees.
#include "puzzle/Rng.h"

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Rng::Seed(uint64_t seed) {
    uint64_t x = seed;
    for (auto& s : s_) s = SplitMix(x);
}

uint64_t Rng::NextU64() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Rng::Range(int a, int b) {
    if (b <= a) return a;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Multiply-shift maps 32 random bits onto the span; the bias is far below anything a player sees.
    const uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
    return static_cast<int>(a + static_cast<int64_t>(r));
}

double Rng::Value01() {
    // 53 random bits over 2^53 - 1 so that both 0 and 1 can come out.
    return static_cast<double>(NextU64() >> 11) / 9007199254740991.0;
}

float Rng::Range(float a, float b) {
    return static_cast<float>(a + (b - a) * Value01());
}
