#pragma once
#include <functional>

#include <glm/vec3.hpp>

// What the match tells its look as it happens, for effects only: the look adds pops, puffs and a
// camera shake, and the match never waits for them or reads anything back, so a match plays the
// same with or without them (headless tools leave the hooks empty).
struct MatchMoments {
    struct Payoff {
        glm::vec3 at{0.0f};
        int face = 0;     // the number the die rolled
        int soldiers = 0; // how many it turns into (doubled on a x2 pad)
        bool doubled = false;
        bool big = false;
        bool isMy = true;
    };
    std::function<void(const Payoff&)> payoff;
    // A flying die struck the wall.
    std::function<void(const glm::vec3& at, bool isMy)> wallHit;
};
