// Our sphere algorithms and the dispatcher's own near callback against Bullet's, in lockstep: one
// pair per placement, walked by each dispatcher for several steps while the bodies move and the
// "solver" writes impulses into the points between steps. Every field of every manifold point must
// come out the same to the bit: a float rounded another way, a point matched to another cache entry,
// an impulse not carried over or a point refreshed differently changes the crowd's whole match.
#include "detail/PairDispatcher.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

// Named: the tests of this folder are built as one unit.
namespace sphere_contact_test {

using bb::detail::PairDispatcher;
using bb::detail::SphereBoxAlgorithm;
using bb::detail::SphereSphereAlgorithm;

enum class Kind { SphereBox, BoxSphere, SphereSphere, CompoundBox };

struct Placement {
    const char* name;
    Kind kind;
    btVector3 at;      // the sphere's (or compound's) centre; the other body sits at the origin
    btVector3 move;    // added to it every step
    btScalar spin;     // turn of the sphere about z every step, so its contact point moves on it
    btQuaternion turn; // the other body's rotation
    int flags = 0;     // extra collision flags of the sphere
    bool asleep = false;
};

const btQuaternion kStraight(0, 0, 0, 1);

// The box (half extents 2, 0.5, 2 with a 0.04 margin) has its top at y = 0.5; the sphere's radius is
// 0.3, so it touches at y = 0.8; the pair's breaking threshold is 0.006 (the sphere's).
const Placement kPlacements[] = {
    {"touching, sliding", Kind::SphereBox, {0.3f, 0.8f, -0.2f}, {0.01f, 0, 0.002f}, 0, kStraight},
    {"deep, rising out past the threshold", Kind::SphereBox, {0, 0.62f, 0}, {0, 0.03f, 0}, 0, kStraight},
    {"just apart, within the threshold", Kind::SphereBox, {0.5f, 0.804f, 0.5f}, {0, 0, 0}, 0, kStraight},
    {"just beyond the threshold", Kind::SphereBox, {0.5f, 0.81f, 0.5f}, {0, -0.002f, 0}, 0, kStraight},
    {"centre inside, near the top", Kind::SphereBox, {0.2f, 0.45f, 0.1f}, {0, 0.004f, 0}, 0, kStraight},
    {"centre inside, near -x", Kind::SphereBox, {-1.95f, 0, 0.3f}, {0.001f, 0, 0}, 0, kStraight},
    {"centre inside, near +z", Kind::SphereBox, {0.1f, -0.1f, 1.97f}, {0, 0, -0.001f}, 0, kStraight},
    {"centre inside, near the bottom", Kind::SphereBox, {0.3f, -0.44f, 0.2f}, {0, 0, 0}, 0, kStraight},
    {"over an edge", Kind::SphereBox, {2.1f, 0.6f, 0}, {0.005f, 0.003f, 0}, 0, kStraight},
    {"over a corner", Kind::SphereBox, {2.12f, 0.62f, -2.12f}, {0, -0.004f, 0}, 0, kStraight},
    {"on a turned, tilted box",
     Kind::SphereBox,
     {0.4f, 0.9f, 0.1f},
     {0, -0.02f, 0},
     0,
     btQuaternion(btVector3(0.2f, 1, 0.1f).normalized(), 0.8f)},
    {"rolling: the cache fills and sorts", Kind::SphereBox, {0, 0.797f, 0}, {0.012f, 0, 0}, -0.04f, kStraight},
    {"rolling, slipping sideways: points slide off",
     Kind::SphereBox,
     {0, 0.797f, 0},
     {0.012f, 0, 0.005f},
     -0.04f,
     kStraight},
    {"the box first in the pair", Kind::BoxSphere, {0.3f, 0.78f, -0.2f}, {0.01f, 0.002f, 0}, 0.2f, kStraight},
    {"a friction anchor (Bullet's own result)",
     Kind::SphereBox,
     {0.3f, 0.78f, 0},
     {0.004f, 0, 0},
     0.1f,
     kStraight,
     btCollisionObject::CF_HAS_FRICTION_ANCHOR},
    {"a trigger",
     Kind::SphereBox,
     {0.3f, 0.7f, 0},
     {0.004f, 0, 0},
     0,
     kStraight,
     btCollisionObject::CF_NO_CONTACT_RESPONSE},
    {"both asleep", Kind::SphereBox, {0.3f, 0.7f, 0}, {0, 0, 0}, 0, kStraight, 0, true},
    {"inside a compound", Kind::CompoundBox, {0.2f, 0.75f, 0}, {0.01f, 0, 0}, 0.3f, kStraight},
    // The other sphere's radius is 0.25: they touch at 0.55.
    {"spheres touching", Kind::SphereSphere, {0.55f, 0, 0}, {0, 0.01f, 0}, 0, kStraight},
    {"spheres deep, parting past the threshold", Kind::SphereSphere, {0.3f, 0.1f, 0}, {0.05f, 0, 0}, 0, kStraight},
    {"spheres at one centre", Kind::SphereSphere, {0, 0, 0}, {0, 0, 0.002f}, 0, kStraight},
    {"a sphere rolling round another", Kind::SphereSphere, {0.4f, 0.3f, 0.1f}, {-0.01f, 0, 0.01f}, 0.5f, kStraight},
};

constexpr int kSteps = 9;

// One pair in its own dispatcher and pair cache.
struct Side {
    Side(const Placement& p, bool ours) : placement(p) {
        if (ours) {
            auto* d = new PairDispatcher(&config);
            d->RegisterSphereAlgorithms();
            dispatcher.reset(d);
        } else {
            // Bullet's: its default walk and near callback, its direct sphere-box test.
            dispatcher = std::make_unique<btCollisionDispatcher>(&config);
            boxSphere.m_swapped = true;
            dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
            dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        }
        box.setMargin(0.04f);
        compound.addChildShape(btTransform(kStraight, btVector3(0.1f, 0, 0)), &sphere);
        sphereBody.setCollisionShape(p.kind == Kind::CompoundBox ? static_cast<btCollisionShape*>(&compound) : &sphere);
        other.setCollisionShape(p.kind == Kind::SphereSphere ? static_cast<btCollisionShape*>(&small) : &box);
        sphereBody.setCollisionFlags(sphereBody.getCollisionFlags() | p.flags);
        other.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        sphereBody.setFriction(0.4f);
        sphereBody.setRestitution(0.2f);
        sphereBody.setRollingFriction(0.05f);
        sphereBody.setSpinningFriction(0.01f);
        other.setFriction(0.9f);
        other.setRestitution(0.5f);
        if (p.asleep) {
            sphereBody.forceActivationState(ISLAND_SLEEPING);
            other.forceActivationState(ISLAND_SLEEPING);
        }
        other.setWorldTransform(btTransform(p.turn, btVector3(0, 0, 0)));
        Place(0);
        // The pair cache orders a pair by the proxies' ids: the lower one comes first.
        sphereProxy.m_uniqueId = p.kind == Kind::BoxSphere ? 2 : 1;
        otherProxy.m_uniqueId = p.kind == Kind::BoxSphere ? 1 : 2;
        pairs.addOverlappingPair(&sphereProxy, &otherProxy);
    }

    ~Side() { pairs.removeOverlappingPair(&sphereProxy, &otherProxy, dispatcher.get()); }

    void Place(int step) {
        const btQuaternion spin(btVector3(0, 0, 1), placement.spin * btScalar(step));
        sphereBody.setWorldTransform(btTransform(spin, placement.at + placement.move * btScalar(step)));
    }

    void Step(int step) {
        Place(step);
        btDispatcherInfo info;
        dispatcher->dispatchAllCollisionPairs(&pairs, info, dispatcher.get());
        // What the solver leaves in the points for the next step.
        for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
            btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
            for (int i = 0; i < manifold->getNumContacts(); ++i) {
                btManifoldPoint& pt = manifold->getContactPoint(i);
                const btScalar k = btScalar(step + 1) + btScalar(0.25) * btScalar(i);
                pt.m_appliedImpulse = 0.5f * k;
                pt.m_prevRHS = 0.125f * k;
                pt.m_appliedImpulseLateral1 = 0.03f * k;
                pt.m_appliedImpulseLateral2 = -0.02f * k;
                pt.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
                pt.m_contactMotion1 = 0.01f * k;
                pt.m_frictionCFM = 0.001f * k;
            }
        }
    }

    int Index(const btCollisionObject* o) const { return o == &sphereBody ? 0 : o == &other ? 1 : -1; }

    const Placement& placement;
    btDefaultCollisionConfiguration config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
    btHashedOverlappingPairCache pairs;
    btSphereShape sphere{0.3f};
    btSphereShape small{0.25f};
    btBoxShape box{btVector3(2, 0.5f, 2)};
    btCompoundShape compound;
    btCollisionObject sphereBody, other;
    btBroadphaseProxy sphereProxy{btVector3(0, 0, 0), btVector3(0, 0, 0), &sphereBody, -1, -1};
    btBroadphaseProxy otherProxy{btVector3(0, 0, 0), btVector3(0, 0, 0), &other, -1, -1};
};

bool Same(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}
bool Same(btScalar a, btScalar b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every field Bullet's result and manifold write, and those the solver's values live in.
void ExpectSamePoint(const btManifoldPoint& a, const btManifoldPoint& b, const std::string& where) {
    EXPECT_TRUE(Same(a.m_localPointA, b.m_localPointA)) << where;
    EXPECT_TRUE(Same(a.m_localPointB, b.m_localPointB)) << where;
    EXPECT_TRUE(Same(a.m_positionWorldOnA, b.m_positionWorldOnA)) << where;
    EXPECT_TRUE(Same(a.m_positionWorldOnB, b.m_positionWorldOnB)) << where;
    EXPECT_TRUE(Same(a.m_normalWorldOnB, b.m_normalWorldOnB)) << where;
    EXPECT_TRUE(Same(a.m_lateralFrictionDir1, b.m_lateralFrictionDir1)) << where;
    EXPECT_TRUE(Same(a.m_lateralFrictionDir2, b.m_lateralFrictionDir2)) << where;
    EXPECT_TRUE(Same(a.m_distance1, b.m_distance1)) << where << ": " << a.m_distance1 << " vs " << b.m_distance1;
    EXPECT_TRUE(Same(a.m_combinedFriction, b.m_combinedFriction)) << where;
    EXPECT_TRUE(Same(a.m_combinedRestitution, b.m_combinedRestitution)) << where;
    EXPECT_TRUE(Same(a.m_combinedRollingFriction, b.m_combinedRollingFriction)) << where;
    EXPECT_TRUE(Same(a.m_combinedSpinningFriction, b.m_combinedSpinningFriction)) << where;
    EXPECT_TRUE(Same(a.m_appliedImpulse, b.m_appliedImpulse)) << where;
    EXPECT_TRUE(Same(a.m_prevRHS, b.m_prevRHS)) << where;
    EXPECT_TRUE(Same(a.m_appliedImpulseLateral1, b.m_appliedImpulseLateral1)) << where;
    EXPECT_TRUE(Same(a.m_appliedImpulseLateral2, b.m_appliedImpulseLateral2)) << where;
    EXPECT_TRUE(Same(a.m_contactMotion1, b.m_contactMotion1)) << where;
    EXPECT_TRUE(Same(a.m_contactMotion2, b.m_contactMotion2)) << where;
    EXPECT_TRUE(Same(a.m_contactCFM, b.m_contactCFM)) << where;
    EXPECT_TRUE(Same(a.m_contactERP, b.m_contactERP)) << where;
    EXPECT_TRUE(Same(a.m_frictionCFM, b.m_frictionCFM)) << where;
    EXPECT_EQ(a.m_contactPointFlags, b.m_contactPointFlags) << where;
    EXPECT_EQ(a.m_lifeTime, b.m_lifeTime) << where;
    EXPECT_EQ(a.m_partId0, b.m_partId0) << where;
    EXPECT_EQ(a.m_partId1, b.m_partId1) << where;
    EXPECT_EQ(a.m_index0, b.m_index0) << where;
    EXPECT_EQ(a.m_index1, b.m_index1) << where;
    EXPECT_EQ(a.m_userPersistentData, b.m_userPersistentData) << where;
}

TEST(SphereContacts, OurAlgorithmsWriteBulletsPointsBitForBit) {
    // Bullet's own material rules, ours (the world's mean) are set by any world made before.
    const auto friction = gCalculateCombinedFrictionCallback;
    const auto restitution = gCalculateCombinedRestitutionCallback;
    gCalculateCombinedFrictionCallback = &btManifoldResult::calculateCombinedFriction;
    gCalculateCombinedRestitutionCallback = &btManifoldResult::calculateCombinedRestitution;
    int withPoints = 0, fullCaches = 0, refreshedAway = 0;
    for (const Placement& p : kPlacements) {
        Side bullet(p, false), ours(p, true);
        int before = 0;
        for (int step = 0; step < kSteps; ++step) {
            bullet.Step(step);
            ours.Step(step);
            const std::string where = std::string(p.name) + ", step " + std::to_string(step);
            ASSERT_EQ(bullet.dispatcher->getNumManifolds(), ours.dispatcher->getNumManifolds()) << where;
            for (int m = 0; m < bullet.dispatcher->getNumManifolds(); ++m) {
                const btPersistentManifold* a = bullet.dispatcher->getManifoldByIndexInternal(m);
                const btPersistentManifold* b = ours.dispatcher->getManifoldByIndexInternal(m);
                EXPECT_EQ(bullet.Index(a->getBody0()), ours.Index(b->getBody0())) << where;
                EXPECT_EQ(bullet.Index(a->getBody1()), ours.Index(b->getBody1())) << where;
                ASSERT_EQ(a->getNumContacts(), b->getNumContacts()) << where;
                for (int i = 0; i < a->getNumContacts(); ++i)
                    ExpectSamePoint(a->getContactPoint(i), b->getContactPoint(i),
                                    where + ", point " + std::to_string(i));
                const int now = a->getNumContacts();
                withPoints += now > 0;
                fullCaches += now == MANIFOLD_CACHE_SIZE;
                refreshedAway += now < before;
                before = now;
            }
        }
        // The pair ran through our algorithm, not Bullet's.
        const btCollisionAlgorithm* algorithm = ours.pairs.getOverlappingPairArray()[0].m_algorithm;
        if (p.kind == Kind::SphereSphere) {
            EXPECT_NE(dynamic_cast<const SphereSphereAlgorithm*>(algorithm), nullptr) << p.name;
        } else if (p.kind != Kind::CompoundBox && !p.asleep) {
            EXPECT_NE(dynamic_cast<const SphereBoxAlgorithm*>(algorithm), nullptr) << p.name;
        }
    }
    gCalculateCombinedFrictionCallback = friction;
    gCalculateCombinedRestitutionCallback = restitution;
    // The table reaches what it is for: points made, caches full, points refreshed away.
    EXPECT_GT(withPoints, 60);
    EXPECT_GT(fullCaches, 0);
    EXPECT_GT(refreshedAway, 2);
}

} // namespace sphere_contact_test
