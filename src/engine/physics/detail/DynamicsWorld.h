#pragma once
// Private to the physics layer.
#include "detail/IslandSolve.h"

#include <btBulletDynamicsCommon.h>

namespace bb::detail {

// A rigid body that remembers its last turn: the rotation Bullet predicted from a basis and an
// angular velocity. A body that does not turn asks for the same one every step (twice, and again
// the next step while its basis stays put), and Bullet's answer goes through a quaternion, a
// normalisation and back each time.
class Body : public btRigidBody {
public:
    using btRigidBody::btRigidBody;

private:
    friend class DynamicsWorld;
    btMatrix3x3 turnFrom_;
    btVector3 turnSpin_;
    btScalar turnStep_ = -1; // no turn remembered yet
    btMatrix3x3 turnTo_;
};

// Bullet's discrete world with costs taken out of its step, all with the very same numbers:
// - damping: Bullet raises each body's (1 - damping) to the step's length twice per body and step;
//   a crowd shares a handful of values, so the powers are remembered;
// - the predicted rotation of a body whose basis and angular velocity are those of its last
//   prediction is the remembered one (see Body);
// - predictive contacts: Bullet predicts every body's motion there and uses it only for bodies
//   with continuous collision, which are the only ones it is worked out for here;
// - islands: their manifolds are sorted on island tags read once (see IslandSolve);
// - the per-body loops (bounds, prediction, integration) fetch bodies a few ahead (see Prefetch).
// Every non-static body of this world is a Body.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void solveConstraints(btContactSolverInfo& info) override;

private:
    // (1 - damping)^step for the last few (damping, step) pairs met.
    struct Power {
        btScalar damping = -1, step = -1, value = 1;
    };
    btScalar DampingPower(btScalar damping, btScalar timeStep);
    // What btRigidBody::predictIntegratedTransform gives.
    static void Predict(Body& body, btScalar timeStep, btTransform& predicted);
    Power powers_[4];
    int nextPower_ = 0;
    IslandSolve islands_;
};

} // namespace bb::detail
