#pragma once
#include "engine/core/Random.h"

#include <string>
#include <vector>

// Seeded mutations of a seed text: byte flips, interesting bytes, truncation, range deletes and
// copies, splices with another seed, and JSON-aware swaps of one value for a value of another type
// (null, huge or negative numbers, strings, empty or nested containers). The same seed gives the
// same sequence of inputs, so a failure is replayed from its seed and step.
class Mutator {
public:
    // Mutants grow from the seeds by at most this many bytes, so the inputs stay small and fast.
    static constexpr size_t kMaxGrowth = 4096;

    explicit Mutator(uint64_t seed) : random_(seed) {}
    // One to four stacked mutations of `seeds[i]` for a random i.
    std::string Next(const std::vector<std::string>& seeds);
    size_t LastSeed() const { return lastSeed_; }

private:
    void MutateBytes(std::string& text, const std::vector<std::string>& seeds);
    void SwapJsonValue(std::string& text);
    size_t Index(size_t size) { return static_cast<size_t>(random_.RangeExclusive(0, static_cast<int>(size))); }
    bb::Random random_;
    size_t lastSeed_ = 0;
};
