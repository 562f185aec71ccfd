#include "detail/DynamicsWorld.h"

namespace bb::detail {

btScalar DynamicsWorld::DampingPower(btScalar damping, btScalar timeStep) {
    for (const Power& p : powers_)
        if (p.damping == damping && p.step == timeStep) return p.value;
    Power& p = powers_[nextPower_];
    nextPower_ = (nextPower_ + 1) % 4;
    p = {damping, timeStep, btPow(btScalar(1) - damping, timeStep)};
    return p.value;
}

// Bullet's own loop, with btRigidBody::applyDamping's two powers taken from the memo. Nothing here
// sets the bodies' additional damping, the only other thing applyDamping does.
void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        btVector3 linear = body->getLinearVelocity();
        linear *= DampingPower(body->getLinearDamping(), timeStep);
        btVector3 angular = body->getAngularVelocity();
        angular *= DampingPower(body->getAngularDamping(), timeStep);
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

} // namespace bb::detail
