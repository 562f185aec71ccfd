#pragma once
// Private to the physics layer.
#include "detail/ContactSolver.h"
#include "detail/IslandSolve.h"

#include <btBulletDynamicsCommon.h>

#include <vector>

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
    // The world's last walk over its bodies that met this one, and where.
    unsigned walk_ = 0;
    int walkIndex_ = -1;
};

// Bullet's discrete world with costs taken out of its step, all with the very same numbers:
// - damping: Bullet raises each body's (1 - damping) to the step's length twice per body and step;
//   a crowd shares a handful of values, so the powers are remembered;
// - the predicted rotation of a body whose basis and angular velocity are those of its last
//   prediction is the remembered one (see Body);
// - predictive contacts: Bullet predicts every body's motion there and uses it only for bodies
//   with continuous collision, which are the only ones it is worked out for here;
// - islands: their manifolds are sorted on island tags read once (see IslandSolve);
// - the per-body loops (bounds, prediction, integration) of a big world fetch bodies a few ahead
//   (see Prefetch);
// - the step walks the bodies twice where Bullet walks them eight times (see stepSimulation).
// Every non-static body of this world is a Body.
class DynamicsWorld : public btDiscreteDynamicsWorld, private ContactSolver::BodyDone {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
    // Bullet's step of one exact substep (no interpolation) with its per-body walks fused: one walk
    // before collision detection does what saveKinematicState, applyGravity,
    // predictUnconstraintMotion and createPredictiveContacts do to each body; what
    // integrateTransforms, updateActivationState, synchronizeMotionStates and clearForces do happens
    // as the solver writes each body back, or in one walk after it for bodies no island solved.
    // Each of those treats a body on its own, reading nothing another body's turn writes, so taking
    // a body through all of them at once gives the same numbers. Other steps (substeps, debug
    // drawing, actions, tick callbacks) are Bullet's own; after the solver, so are worlds with a
    // body that sweeps (continuous collision looks at the other bodies as they are integrated).
    int stepSimulation(btScalar timeStep, int maxSubSteps = 1,
                       btScalar fixedTimeStep = btScalar(1.) / btScalar(60.)) override;
    // Kept to know the rigid bodies outside the non-static list (added static, or as plain objects):
    // Bullet's step still looks at them in case they were made kinematic since.
    void addCollisionObject(btCollisionObject* object, int group = btBroadphaseProxy::DefaultFilter,
                            int mask = btBroadphaseProxy::AllFilter) override;
    void removeRigidBody(btRigidBody* body) override;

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
    void DampAndPredict(Body& body, btScalar timeStep);
    void StepFront(btScalar timeStep);
    void StepTail(btScalar timeStep);
    // btCollisionWorld::updateSingleAabb with a plain sphere's or box's bounds worked out here.
    void UpdateBounds(btCollisionObject* object, bool continuous, btBroadphaseInterface* broadphase);
    // A body's turn in the walk after the solver.
    void Finish(Body& body, btScalar timeStep);
    void Done(btRigidBody& body) override;
    unsigned walk_ = 0;
    // Per place in the non-static list: whether the solver's write-back finished the body.
    std::vector<unsigned char> finished_;
    btScalar finishStep_ = 0;
    // Whether the last StepFront met a body that sweeps.
    bool sweeps_ = false;
    std::vector<btRigidBody*> outside_;
    Power powers_[4];
    int nextPower_ = 0;
    IslandSolve islands_;
};

} // namespace bb::detail
