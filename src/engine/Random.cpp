// The game's shared random stream, seeded once at start (a fixed seed in tests and headless runs).
#include "engine/Random.h"

namespace {
Rng g_rng(0x5eed);
}  // namespace

void Random::Seed(uint64_t seed) {
    g_rng.Seed(seed);
}
int Random::Range(int a, int b) {
    return g_rng.Range(a, b);
}
float Random::Range(float a, float b) {
    return g_rng.Range(a, b);
}
float Random::value() {
    return static_cast<float>(g_rng.Value01());
}
Rng& Random::Source() {
    return g_rng;
}
