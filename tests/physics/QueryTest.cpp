/*
 * Checks ray and sphere queries against a few still shapes, with no physics step run, so the
 * answers must come from the objects' current transforms and active state. Both queries pass over
 * triggers unless their last argument asks for them.
 */
#include "PhysicsScene.h"

#include <gtest/gtest.h>

using namespace bb;
using bbtest::PhysicsScene;

TEST(Queries, RaycastFindsTheFirstColliderAndSkipsTriggersAndMaskedLayers) {
    PhysicsScene s;
    auto* ground = s.Ground();
    auto* box = s.Box("box", {2, 0.5f, 0});
    box->SetLayer(3);
    auto* pad = s.engine.CreateObject("pad");
    pad->transform().SetPosition({2, 3, 0});
    pad->AddComponent<BoxCollider>(glm::vec3(2, 0.2f, 2)).SetTrigger(true);

    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast({2, 10, 0}, {0, -1, 0}, 100.0f, &hit));
    EXPECT_EQ(hit.object, box);
    EXPECT_EQ(hit.collider, box->GetComponent<Collider>());
    // The unit box is centred at y = 0.5, so its top is at 1 and a ray from 10 travels 9.
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);

    // The direction is five long, so callers need not pass a unit vector.
    ASSERT_TRUE(s.world.Raycast({2, 10, 0}, {0, -5, 0}, 100.0f, &hit, ~0, true));
    EXPECT_EQ(hit.object, pad) << "triggers count when asked";
    ASSERT_TRUE(s.world.Raycast({2, 10, 0}, {0, -1, 0}, 100.0f, &hit, ~(1 << 3)));
    EXPECT_EQ(hit.object, ground) << "the box's layer is masked out";
    // The ray ends at y = 1.5, short of the box's top; the pad it crosses is a trigger.
    EXPECT_FALSE(s.world.Raycast({2, 10, 0}, {0, -1, 0}, 8.5f, &hit)) << "beyond reach";
    EXPECT_FALSE(s.world.Raycast({2, 10, 0}, {0, 1, 0}, 100.0f));

    // A move by game code counts at once, before any step.
    box->transform().SetPosition({-5, 0.5f, 0});
    ASSERT_TRUE(s.world.Raycast({-5, 10, 0}, {0, -1, 0}, 100.0f, &hit));
    EXPECT_EQ(hit.object, box);
    box->SetActive(false);
    ASSERT_TRUE(s.world.Raycast({-5, 10, 0}, {0, -1, 0}, 100.0f, &hit));
    EXPECT_EQ(hit.object, ground) << "a hidden body is out of the world";
}

TEST(Queries, OverlapSphereListsTouchingCollidersInCreationOrder) {
    PhysicsScene s;
    auto* ground = s.Ground();
    // Made before a, so creation order differs from order by name or by x.
    auto* b = s.Box("b", {0.6f, 0.5f, 0});
    auto* a = s.Box("a", {-0.6f, 0.5f, 0});
    auto* far = s.Box("far", {5, 0.5f, 0});
    auto* pad = s.engine.CreateObject("pad");
    pad->AddComponent<SphereCollider>(0.5f).SetTrigger(true);
    // The sphere's bottom is at y = 0.2, clear of the ground; at radius 0.6 it reaches -0.1 and
    // touches it.
    const auto hits = s.world.OverlapSphere({0, 0.5f, 0}, 0.3f);
    EXPECT_EQ(hits, (std::vector<Collider*>{b->GetComponent<Collider>(), a->GetComponent<Collider>()}));
    const auto wide = s.world.OverlapSphere({0, 0.5f, 0}, 0.6f, ~0, true);
    EXPECT_EQ(wide, (std::vector<Collider*>{ground->GetComponent<Collider>(), b->GetComponent<Collider>(),
                                            a->GetComponent<Collider>(), pad->GetComponent<Collider>()}));
    EXPECT_TRUE(s.world.OverlapSphere({0, 5, 0}, 0.5f).empty());
    (void)far;
}
