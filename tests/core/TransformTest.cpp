#include "engine/core/Engine.h"

#include <gtest/gtest.h>

using namespace bb;

namespace {
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Transform, EulerAnglesTurnAxesAsTheBoardExpects) {
    // (0, 90, 0) turns forward (+z) to +x; (90, 0, 0) tips forward down to -y.
    ExpectNear(Transform::Euler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
    ExpectNear(Transform::Euler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
    ExpectNear(Transform::Euler({0, 180, 0}) * glm::vec3(0, 0, 1), {0, 0, -1});
    const glm::vec3 cases[] = {{40, 0, 0}, {0, 180, 0}, {10, 20, 30}, {350, 45, 5}};
    for (const auto& e : cases)
        ExpectNear(Transform::ToEuler(Transform::Euler(e)), e, 1e-2f);
}

TEST(Transform, ChildFollowsParentAndLookAtPointsForward) {
    Engine engine;
    auto* parent = engine.CreateObject("p");
    auto* child = engine.CreateObject("c", parent);
    child->transform().SetLocalPosition({0, 0, 2});
    parent->transform().SetPosition({1, 0, 0});
    parent->transform().SetEulerAngles({0, 90, 0});
    ExpectNear(child->transform().Position(), {3, 0, 0});
    child->transform().SetPosition({0, 0, 0});
    ExpectNear(child->transform().LocalPosition(), {0, 0, -1});

    auto* o = engine.CreateObject("o");
    o->transform().SetPosition({0, 1, 0});
    o->transform().LookAt({5, 1, 0});
    ExpectNear(o->transform().Forward(), {1, 0, 0});
    ExpectNear(o->transform().Up(), {0, 1, 0});
}

TEST(Transform, RotateAroundMovesOnACircle) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    o->transform().SetPosition({0, 0, -4});
    o->transform().RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectNear(o->transform().Position(), {-4, 0, 0});
    ExpectNear(o->transform().Forward(), {1, 0, 0});
}
