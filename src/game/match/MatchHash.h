#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <glm/vec3.hpp>

namespace bb {
class Engine;
}

// FNV-1a over the bytes of what a run leaves behind.
class StateHasher {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h_ ^= b[i];
            h_ *= 1099511628211ull;
        }
    }
    template <class T> void Value(const T& v) { Bytes(&v, sizeof v); }
    void Text(std::string_view s) { Bytes(s.data(), s.size()); }
    uint64_t Hash() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ull;
};

// A hash of what a match leaves behind: clock, draws, wall, every soldier and die. Simulators,
// replays and the headless status line print it; the same seed and inputs give the same one.
struct MatchHash {
    static uint64_t Of(bb::Engine& engine);
};
