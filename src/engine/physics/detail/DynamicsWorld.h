#pragma once
// Private to the physics layer.
#include <btBulletDynamicsCommon.h>

namespace bb::detail {

// Bullet's discrete world with one cost taken out of its step: damping. Bullet raises each body's
// (1 - damping) to the step's length twice per body and step; a crowd shares a handful of values,
// so the powers are remembered and the velocities scaled by the very same numbers.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;

private:
    // (1 - damping)^step for the last few (damping, step) pairs met.
    struct Power {
        btScalar damping = -1, step = -1, value = 1;
    };
    btScalar DampingPower(btScalar damping, btScalar timeStep);
    Power powers_[4];
    int nextPower_ = 0;
};

} // namespace bb::detail
