// Seedable random numbers with our own integer and real mappings, so a seed gives the same draws with
// every standard library. A value type: the generator owns one per run, the game one for all its draws.
#pragma once
#include <cstdint>

class Rng {
public:
    explicit Rng(uint64_t seed = 0x5eed) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    uint32_t NextU32() { return static_cast<uint32_t>(NextU64() >> 32); }
    // Integer in [a, b) when b > a; exactly a when b <= a.
    int Range(int a, int b);
    // Real in [a, b], both ends included.
    float Range(float a, float b);
    // Real in [0, 1], both ends included.
    double Value01();

private:
    uint64_t s_[4];
};
