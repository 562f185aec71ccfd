/*
 * Checks the rotation and parenting maths of Transform against positions and axes worked out by
 * hand. The first tests fix the conventions: angles in degrees, +z as forward, and a positive turn
 * about y taking +z to +x. The others build on them for parents, looking at a point and orbiting
 * one. The last compares the two forms of LookAt bit for bit, where the rest allow a small
 * tolerance.
 */
#include "engine/core/Engine.h"

#include <cstring>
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
    // The angles must come back as they went in, not just as an equal rotation: 350 may not return
    // as -10, nor (0, 180, 0) as (180, 0, 180).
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
    // The parent's quarter turn takes the child's local (0, 0, 2) to (2, 0, 0), and adding the
    // parent's (1, 0, 0) gives (3, 0, 0).
    ExpectNear(child->transform().Position(), {3, 0, 0});
    child->transform().SetPosition({0, 0, 0});
    // Setting a world position has to undo the parent: the offset (-1, 0, 0) turned back by 90
    // degrees is (0, 0, -1).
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
    // The orbit turns the object along with moving it, so it still faces the centre from its new
    // place.
    ExpectNear(o->transform().Forward(), {1, 0, 0});
}

// LookAt(target) works the world's up into its maths; it must turn an object exactly as
// LookAt(target, {0, 1, 0}) does, to the bit, for targets all around (a march, straight up and
// down where the roll falls back to +z, tiny and huge distances, and a target on the object itself).
TEST(Transform, LookAtWithTheWorldsUpIsTheSameToTheBit) {
    Engine engine;
    auto* a = engine.CreateObject("a");
    auto* b = engine.CreateObject("b");
    const glm::vec3 from[] = {{0, 0, 0}, {1.25f, 0.6f, -3.7f}, {-4.1f, 0.3f, 2.9f}};
    const glm::vec3 targets[] = {{0.3f, 0, -100}, {-2, 0.6f, 97.3f}, {5, 1, 0},     {0, 10, 0},          {0, -3, 0},
                                 {1e-3f, 5, 0},   {0, 0, 1e-5f},     {3e4f, -2, 1}, {1.25f, 0.6f, -3.7f}};
    int turned = 0;
    for (const auto& p : from)
        for (const auto& t : targets) {
            // A tilted start that is set again for each pair, so no result depends on the pair
            // before and a LookAt that does nothing shows up as unchanged.
            const glm::quat start = glm::angleAxis(0.3f, glm::normalize(glm::vec3(1, 2, 3)));
            for (auto* o : {a, b}) {
                o->transform().SetPosition(p);
                o->transform().SetRotation(start);
            }
            a->transform().LookAt(t);
            b->transform().LookAt(t, glm::vec3(0, 1, 0));
            const glm::quat qa = a->transform().Rotation(), qb = b->transform().Rotation();
            // Comparing bytes also tells 0.0 from -0.0, which a float comparison treats as equal.
            EXPECT_EQ(std::memcmp(&qa, &qb, sizeof(glm::quat)), 0)
                << "from (" << p.x << ", " << p.y << ", " << p.z << ") at (" << t.x << ", " << t.y << ", " << t.z
                << ")";
            turned += std::memcmp(&qa, &start, sizeof(glm::quat)) != 0;
        }
    // Guards the comparison above, which two calls that both did nothing would pass. Of the 27
    // pairs a few may leave the rotation alone, such as the target lying on the object itself.
    EXPECT_GT(turned, 20);
}
