/*
 * Turns one 64-bit seed into a repeatable stream of numbers. Next supplies the bits, Bounded cuts
 * them down to a range without bias, and the range methods map that onto ints or floats. Each draw
 * moves the shared state on, so the same seed gives the same results only if the calls come in the
 * same order.
 */
#include "engine/core/Random.h"

namespace bb {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::Seed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    for (auto& s : s_)
        s = SplitMix(x);
    draws_ = 0;
}

uint64_t Random::Next() {
    // xoshiro256**
    ++draws_;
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

// range must not be 0. limit is a multiple of range, so each remainder is equally frequent below
// it. A rejected value still counts in draws_.
uint64_t Random::Bounded(uint64_t range) {
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    uint64_t v;
    do {
        v = Next();
    } while (v >= limit);
    return v % range;
}

int Random::RangeInclusive(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widened before subtracting, since hi - lo can overflow an int; the full int range gives
    // 2^32.
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    return static_cast<int>(lo + static_cast<int64_t>(Bounded(range)));
}

int Random::RangeExclusive(int lo, int hi) {
    if (hi <= lo) return lo;
    return RangeInclusive(lo, hi - 1);
}

float Random::Range(float lo, float hi) {
    // 24 random bits over [0, 2^24] inclusive so both ends can come out.
    const double u = static_cast<double>(Bounded((1ull << 24) + 1)) / static_cast<double>(1ull << 24);
    return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
}

} // namespace bb
