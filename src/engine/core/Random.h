#pragma once
#include <cstdint>

namespace bb {

// The one seeded generator of the world. Own algorithm and own range mapping (no std distributions),
// so a seed gives the same draws with any standard library, Android's included.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t Seed() const { return seed_; }

    // Uniform whole number in [lo, hi], both ends included. hi < lo returns lo.
    int RangeInclusive(int lo, int hi);
    // Uniform whole number in [lo, hi), upper end excluded. hi <= lo returns lo.
    int RangeExclusive(int lo, int hi);
    // Uniform real on the closed interval [lo, hi].
    float Range(float lo, float hi);
    // Raw 64 random bits.
    uint64_t Next();
    // Number of draws made since seeding, for determinism checks.
    uint64_t DrawCount() const { return draws_; }

private:
    uint64_t Bounded(uint64_t range); // uniform in [0, range)
    uint64_t seed_ = 0;
    uint64_t s_[4] = {};
    uint64_t draws_ = 0;
};

} // namespace bb
