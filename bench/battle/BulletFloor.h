#pragma once
// The floor under the battle step: Bullet alone, as it comes (its default broadphase, dispatcher and
// solver), with the battle's bodies and no game logic. The same spheres (radius, scale, mass,
// damping, no gravity, upright and on the board's plane, never asleep), the same rows at the same
// spacing on both sides of a kinematic wall of the same size, and 6 solver passes. Each step the
// spheres are driven toward the wall at the soldiers' march speed, so the crowds press on it and on
// each other as the armies do.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace battle_bench {

constexpr float kSpacing = 0.7f;
constexpr int kRowsPerHalf = 12;
constexpr float kSoldierRadius = 0.22f * 1.2f; // the template's radius at a soldier's scale
constexpr float kSoldierCentre = 0.4f * 1.2f;  // mid-height of the figure
constexpr float kMarchSpeed = 3.0f;
constexpr float kDampingPerSecond = 4.0f;
constexpr float kStep = 0.02f;

inline int PerRow(int count) {
    return std::max(8, (count / 2 + kRowsPerHalf - 1) / kRowsPerHalf);
}
inline float MapWide(int count) {
    return std::max(5.0f, PerRow(count) * kSpacing * 0.5f + 1.0f);
}

class BulletFloor {
public:
    explicit BulletFloor(int count) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.getSolverInfo().m_numIterations = 6;
        const float wide = MapWide(count);
        wallShape_ = std::make_unique<btBoxShape>(btVector3(wide, 0.45f, 0.6f));
        btRigidBody::btRigidBodyConstructionInfo wallInfo(0, nullptr, wallShape_.get());
        wallInfo.m_startWorldTransform.setOrigin(btVector3(0, 0.45f, 0));
        wall_ = std::make_unique<btRigidBody>(wallInfo);
        wall_->setCollisionFlags(wall_->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        wall_->setActivationState(DISABLE_DEACTIVATION);
        world_.addRigidBody(wall_.get());

        sphere_ = std::make_unique<btSphereShape>(kSoldierRadius);
        const int perRow = PerRow(count);
        // Bullet's damping is (1 - d)^dt per step; the soldiers' is drag per second.
        const double keep = std::pow(1.0 / (1.0 + double(kDampingPerSecond) * kStep), 1.0 / kStep);
        for (int i = 0; i < count; ++i) {
            const int slot = i;
            const int row = (slot / perRow) % kRowsPerHalf;
            const int column = slot % perRow;
            const float x = (column - (perRow - 1) * 0.5f) * kSpacing;
            const float side = i % 2 == 0 ? -1.0f : 1.0f;
            const float z = side * (9.5f - row * kSpacing);
            btVector3 inertia(0, 0, 0);
            sphere_->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, sphere_.get(), inertia);
            info.m_startWorldTransform.setOrigin(btVector3(x, kSoldierCentre, z));
            info.m_friction = 0.2f;
            auto body = std::make_unique<btRigidBody>(info);
            body->setDamping(btScalar(1.0 - keep), 0);
            body->setLinearFactor(btVector3(1, 0, 1));
            body->setAngularFactor(btVector3(0, 0, 0));
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
            body->setActivationState(DISABLE_DEACTIVATION);
            world_.addRigidBody(body.get());
            sides_.push_back(side);
            bodies_.push_back(std::move(body));
        }
    }

    ~BulletFloor() {
        for (auto& b : bodies_)
            world_.removeRigidBody(b.get());
        world_.removeRigidBody(wall_.get());
    }

    // Drives every sphere toward the wall, then one step.
    void Step() {
        for (size_t i = 0; i < bodies_.size(); ++i) {
            btRigidBody& b = *bodies_[i];
            const btVector3 v = b.getLinearVelocity();
            b.setLinearVelocity(btVector3(v.x(), 0, -sides_[i] * kMarchSpeed));
        }
        world_.stepSimulation(kStep, 0, kStep);
    }

    // Touching pairs (manifolds with a point closer than 1 cm), to compare the crowds' density.
    int TouchingPairs() {
        int touching = 0;
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            for (int k = 0; k < m->getNumContacts(); ++k)
                if (m->getContactPoint(k).getDistance() < 0.01f) {
                    ++touching;
                    break;
                }
        }
        return touching;
    }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    std::unique_ptr<btBoxShape> wallShape_;
    std::unique_ptr<btRigidBody> wall_;
    std::unique_ptr<btSphereShape> sphere_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<float> sides_;
};

} // namespace battle_bench
