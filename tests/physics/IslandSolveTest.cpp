// The physics layer's world and dispatcher against Bullet's own, in lockstep: islands solved in
// batches from a sorted manifold list, pairs walked by the dispatcher, bodies fetched ahead. A
// manifold or pair taken in another order changes the solver's rounding, so any such slip shows
// as a body off by a bit within a few steps.
#include "detail/ContactSolver.h"
#include "detail/DynamicsWorld.h"
#include "detail/GridBroadphase.h"
#include "detail/PairDispatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using PhysicsBody = bb::detail::Body;

struct LockstepScene {
    // gridAbove < 0: Bullet's own sweep; otherwise the grid broadphase, taking over past that many.
    template <class Dispatcher, class World>
    static std::unique_ptr<LockstepScene> Make(bool sweeper, int gridAbove = -1) {
        auto s = std::make_unique<LockstepScene>();
        const btVector3 lo(-50, -50, -50), hi(50, 50, 50);
        if (gridAbove < 0)
            s->broadphase = std::make_unique<btAxisSweep3>(lo, hi);
        else
            s->broadphase = std::make_unique<bb::detail::GridBroadphase>(lo, hi, 16384, 1.0f, gridAbove, 0);
        s->dispatcher = std::make_unique<Dispatcher>(&s->config);
        s->world = std::make_unique<World>(s->dispatcher.get(), s->broadphase.get(), &s->solver, &s->config);
        s->Populate(sweeper);
        return s;
    }

    void Populate(bool sweeper) {
        world->setGravity(btVector3(0, -9.81f, 0));
        world->getSolverInfo().m_numIterations = 6;
        // Ground, a kinematic pusher, and three piles far enough apart to be islands of their own;
        // the third may fall asleep.
        AddBody(0, &ground, btVector3(0, -0.5f, 0), false);
        AddBody(0, &pusher, btVector3(-6, 0.5f, 0), false);
        bodies.back()->setCollisionFlags(bodies.back()->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        for (int pile = 0; pile < 3; ++pile)
            for (int i = 0; i < 24; ++i) {
                const btVector3 at((pile - 1) * 6.0f + (i % 4) * 0.45f, 0.4f + (i / 8) * 0.5f,
                                   ((i / 4) % 2) * 0.45f + 0.01f * i);
                PhysicsBody& b = AddBody(1, i % 3 == 0 ? static_cast<btCollisionShape*>(&box) : &sphere, at, pile < 2);
                // Soldiers stand: some spheres neither turn nor rise.
                if (i % 3 == 1) {
                    b.setAngularFactor(btVector3(0, 0, 0));
                    b.setLinearFactor(btVector3(1, 0, 1));
                }
                b.setDamping(0.1f, 0.1f);
                b.setFriction(0.2f + 0.1f * (i % 4));
            }
        // A fast die with continuous collision thrown into the second pile: the world then keeps
        // Bullet's order of walks.
        if (sweeper) {
            PhysicsBody& die = AddBody(1, &box, btVector3(3, 0.6f, 0.2f), true);
            die.setLinearVelocity(btVector3(-40, 0, 0));
            die.setCcdMotionThreshold(0.2f);
            die.setCcdSweptSphereRadius(0.15f);
        }
    }

    PhysicsBody& AddBody(float mass, btCollisionShape* shape, const btVector3& at, bool awake) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<PhysicsBody>(info));
        if (awake) bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(bodies.back().get());
        return *bodies.back();
    }

    void Step(int step) {
        btTransform t = bodies[1]->getWorldTransform();
        t.setOrigin(btVector3(-6 + 0.05f * step, 0.5f, 0));
        bodies[1]->setWorldTransform(t); // the pusher walks into the first pile
        world->stepSimulation(1.0f / 50, 0, 1.0f / 50);
    }

    ~LockstepScene() {
        for (auto& b : bodies)
            world->removeRigidBody(b.get());
    }

    btDefaultCollisionConfiguration config;
    std::unique_ptr<btAxisSweep3> broadphase;
    bb::detail::ContactSolver solver;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape ground{btVector3(20, 0.5f, 20)};
    btBoxShape pusher{btVector3(0.5f, 0.5f, 3)};
    btSphereShape sphere{0.22f};
    btBoxShape box{btVector3(0.2f, 0.2f, 0.2f)};
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
};

bool Same(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

// Steps both scenes and compares every body after every step.
void Lockstep(LockstepScene& bulletScene, LockstepScene& oursScene) {
    LockstepScene* bullet = &bulletScene;
    LockstepScene* ours = &oursScene;
    int touching = 0;
    for (int step = 0; step < 150; ++step) {
        bullet->Step(step);
        ours->Step(step);
        ASSERT_EQ(bullet->dispatcher->getNumManifolds(), ours->dispatcher->getNumManifolds()) << "step " << step;
        touching = std::max(touching, bullet->dispatcher->getNumManifolds());
        for (size_t i = 0; i < bullet->bodies.size(); ++i) {
            const btRigidBody& a = *bullet->bodies[i];
            const btRigidBody& b = *ours->bodies[i];
            ASSERT_TRUE(Same(a.getWorldTransform().getOrigin(), b.getWorldTransform().getOrigin()))
                << "body " << i << " at step " << step;
            ASSERT_TRUE(Same(a.getWorldTransform().getBasis()[0], b.getWorldTransform().getBasis()[0]) &&
                        Same(a.getWorldTransform().getBasis()[1], b.getWorldTransform().getBasis()[1]) &&
                        Same(a.getWorldTransform().getBasis()[2], b.getWorldTransform().getBasis()[2]))
                << "body " << i << " at step " << step;
            ASSERT_TRUE(Same(a.getLinearVelocity(), b.getLinearVelocity())) << "body " << i << " at step " << step;
            ASSERT_EQ(a.getActivationState(), b.getActivationState()) << "body " << i << " at step " << step;
            ASSERT_TRUE(Same(a.getBroadphaseHandle()->m_aabbMin, b.getBroadphaseHandle()->m_aabbMin) &&
                        Same(a.getBroadphaseHandle()->m_aabbMax, b.getBroadphaseHandle()->m_aabbMax))
                << "bounds of body " << i << " at step " << step;
        }
    }
    // The piles did meet: many manifolds, in several islands.
    EXPECT_GT(touching, 40);
}

TEST(IslandSolve, PlaysBitForBitAsBulletsOwnWorld) {
    // Ours on Bullet's sweep, on the grid broadphase while it still sweeps, and on its grid.
    for (const int gridAbove : {-1, 1200, 10})
        for (const bool sweeper : {false, true}) {
            SCOPED_TRACE(std::string(sweeper ? "with" : "without") + " a body that sweeps, grid above " +
                         std::to_string(gridAbove));
            auto bullet = LockstepScene::Make<btCollisionDispatcher, btDiscreteDynamicsWorld>(sweeper);
            auto ours = LockstepScene::Make<bb::detail::PairDispatcher, bb::detail::DynamicsWorld>(sweeper, gridAbove);
            Lockstep(*bullet, *ours);
        }
}

} // namespace
