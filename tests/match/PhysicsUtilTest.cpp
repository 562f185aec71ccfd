/*
 * Checks the launch velocity that carries a body over an apex and down to a target. One case is
 * compared with worked numbers; the others fly the result with the ballistic formulas, so they
 * test where it lands and not how it was computed. The last test covers the overload that takes
 * gravity from the engine.
 */
#include "game/match/PhysicsUtil.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

} // namespace

TEST(PhysicsUtil, WorkedExampleUnderEarthGravity) {
    // The apex is at 0 + 5, a rise of 4, so v.y = sqrt(2 * 9.81 * 4) = 8.86. Rising takes 0.90 s
    // and falling 1.01 s; 10.11 units in 1.91 s gives 5.29.
    const glm::vec3 v = PhysicsUtil::findInitialVelocity({0, 1, -9}, {0, 0, 1}, 5, 0.11f, -9.81f);
    ExpectVec(v, {0, 8.86f, 5.29f}, 0.01f);
}

// The launch must really reach the target: fly the returned velocity analytically and check where
// it comes back down to the target's height.
TEST(PhysicsUtil, FlightComesDownRangeOffsetBeyondTheTarget) {
    struct Case {
        glm::vec3 start, target;
        float heightOffset, rangeOffset, g;
    };
    const Case cases[] = {
        {{0, 1, -11.5f}, {2, 0, -3}, 2.0f, 0.11f, -9.81f},
        {{3, 1, 11.5f}, {-4, 0, -8}, 5.5f, 0.11f, -9.81f},
        {{0, 1, 0}, {0, 0, 6}, 0.5f, 0.0f, -20.0f},  // apex held at the start height
        {{-2, 0, 0}, {3, 2, 1}, 1.0f, 0.3f, -9.81f}, // target above the start
    };
    for (const Case& c : cases) {
        const glm::vec3 v = PhysicsUtil::findInitialVelocity(c.start, c.target, c.heightOffset, c.rangeOffset, c.g);
        // The apex can't lie below the start. In the third case 0 + 0.5 is under 1, so it stays at
        // 1 and the throw leaves level.
        const float apex = std::max(c.target.y + c.heightOffset, c.start.y);
        // Time to come back down to the target's height on the way down.
        const float a = 0.5f * c.g, b = v.y, k = c.start.y - c.target.y;
        // Since a is negative, the minus sign before the root picks the later crossing, on the way
        // down. The other root would be the way up, or a time before the launch.
        const float t = (-b - std::sqrt(b * b - 4 * a * k)) / (2 * a);
        const glm::vec2 flown = glm::vec2(v.x, v.z) * t;
        const glm::vec2 wanted(c.target.x - c.start.x, c.target.z - c.start.z);
        const float range = glm::length(wanted);
        EXPECT_NEAR(glm::length(flown), range + c.rangeOffset, 1e-3f);
        EXPECT_NEAR(glm::dot(glm::normalize(flown), wanted / range), 1.0f, 1e-5f) << "flies toward the target";
        EXPECT_NEAR(c.start.y + v.y * v.y / (-2 * c.g), apex, 1e-3f) << "tops out at the apex";
    }
}

TEST(PhysicsUtil, TargetStraightBelowGivesAFiniteVerticalThrow) {
    // No horizontal distance means no direction to normalize, which could give NaN. The rise is
    // from 1 to 2, hence the factor 1 in the expected speed.
    const glm::vec3 v = PhysicsUtil::findInitialVelocity({1, 1, 1}, {1, 0, 1}, 2, 0.11f, -9.81f);
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_FLOAT_EQ(v.x, 0);
    EXPECT_FLOAT_EQ(v.z, 0);
    EXPECT_NEAR(v.y, std::sqrt(1.0f * 2 * 9.81f), 1e-4f);
}

TEST(PhysicsUtil, ReadsTheGravityOfTheEnginesPhysicsWorld) {
    bb::Engine engine;
    // A value other than Earth's, so a built-in 9.81 would not pass.
    bb::PhysicsWorld::Get(engine).SetGravity({0, -20, 0});
    const glm::vec3 start(0, 1, -9), target(1, 0, 2);
    ExpectVec(PhysicsUtil::findInitialVelocity(start, target, 3, 0.11f),
              PhysicsUtil::findInitialVelocity(start, target, 3, 0.11f, -20.0f), 1e-5f);
}
