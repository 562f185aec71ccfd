#pragma once
#include <limits>

// Counters of the record (gold, matches played) stop at the largest int instead of wrapping: a
// wrapped total would read as a new career (Level below the tutorial's end) or as no gold.
inline int SaturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
