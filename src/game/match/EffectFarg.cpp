/*
 * Flings a pooled fragment with random size and velocity, then schedules its return to the pool.
 */
#include "game/match/EffectFarg.h"

#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"

void EffectFarg::OnCreate() {
    if (!_rigidbody) _rigidbody = gameObject().GetComponent<bb::RigidBody>();
}

void EffectFarg::Init() {
    bb::Random& random = engine().random();
    const float s = random.Range(0.09f, 0.16f);
    transform().SetLocalScale(glm::vec3(s));
    const float vx = random.Range(-4.0f, 4.6f);
    const float vy = random.Range(2.0f, 10.0f);
    const float vz = random.Range(-4.0f, 4.6f);
    if (_rigidbody) _rigidbody->SetVelocity({vx, vy, vz});
    // Must come before the new call is stored, or the previous life's timer could no longer be
    // cancelled and would cut this one short.
    engine().scheduler().Cancel(returnCall_);
    returnCall_ = engine().scheduler().After(&gameObject(), kLife, [this] { DestroyPut(); });
}

void EffectFarg::DestroyPut() {
    if (!gameObject().InPool()) engine().pool().Release(&gameObject());
}
