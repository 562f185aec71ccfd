/*
 * Passes a body's settings, velocities and forces on to the physics world and its Bullet body.
 * Setters store their value first, then tell the world if there is one. Live state has three
 * homes: the early fields until OnCreate sets the world, the slot while it has no Bullet body,
 * then the Bullet body itself. Methods that touch live state call Sync first, because pending
 * joins may still have to be built, and only then look at the slot.
 */
#include "engine/physics/RigidBody.h"

#include "detail/PhysicsSlots.h"
#include "engine/physics/PhysicsWorld.h"

namespace bb {

using detail::ToBt;
using detail::ToGlm;

namespace {
// Bullet's axis factors only scale forces and impulses; a velocity set directly must respect the
// frozen axes too.
glm::vec3 Unfrozen(glm::vec3 v, Axes frozen) {
    if (HasAxis(frozen, Axes::X)) v.x = 0;
    if (HasAxis(frozen, Axes::Y)) v.y = 0;
    if (HasAxis(frozen, Axes::Z)) v.z = 0;
    return v;
}
} // namespace

RigidBody::~RigidBody() {
    // The world is null if OnCreate never ran, so there is nothing to unregister.
    if (world_) world_->Unregister(*this);
}

void RigidBody::OnCreate() {
    world_ = &PhysicsWorld::Get(engine());
    world_->Register(*this);
}

void RigidBody::OnShow() {
    if (world_) world_->SetShown(*this, true);
}

void RigidBody::OnHide() {
    if (world_) world_->SetShown(*this, false);
}

void RigidBody::SetMass(float mass) {
    // An unchanged mass returns early, which spares a rebuild of the Bullet body.
    if (mass == mass_) return;
    mass_ = mass;
    if (world_) world_->Rebuild(*this);
}

void RigidBody::SetKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    if (world_) world_->Rebuild(*this);
}

void RigidBody::SetUseGravity(bool use) {
    useGravity_ = use;
    if (world_) world_->Refresh(*this);
}

glm::vec3 RigidBody::Velocity() {
    if (!world_) return earlyVelocity_;
    world_->Sync();
    if (!slot_) return glm::vec3(0.0f);
    return slot_->body ? ToGlm(slot_->body->getLinearVelocity()) : slot_->velocity;
}

void RigidBody::SetVelocity(const glm::vec3& v) {
    // Frozen axes are cleared before choosing where to store, so all three homes get the same
    // result: (3, 2, 1) with Y frozen becomes (3, 0, 1).
    const glm::vec3 velocity = Unfrozen(v, frozenPosition_);
    if (!world_) {
        earlyVelocity_ = velocity;
        return;
    }
    world_->Sync();
    if (!slot_) return;
    if (slot_->body) {
        if (kinematic_) return; // a kinematic body's velocity is its motion
        slot_->body->setLinearVelocity(ToBt(velocity));
        // A sleeping body is not moved by the simulation, so it must be woken for the new velocity
        // to show.
        slot_->body->activate(true);
    } else {
        slot_->velocity = velocity;
    }
}

glm::vec3 RigidBody::AngularVelocity() {
    if (!world_) return earlyAngularVelocity_;
    world_->Sync();
    if (!slot_) return glm::vec3(0.0f);
    return slot_->body ? ToGlm(slot_->body->getAngularVelocity()) : slot_->angularVelocity;
}

void RigidBody::SetAngularVelocity(const glm::vec3& v) {
    const glm::vec3 velocity = Unfrozen(v, frozenRotation_);
    if (!world_) {
        earlyAngularVelocity_ = velocity;
        return;
    }
    world_->Sync();
    if (!slot_) return;
    if (slot_->body) {
        if (kinematic_) return;
        slot_->body->setAngularVelocity(ToBt(velocity));
        slot_->body->activate(true);
    } else {
        slot_->angularVelocity = velocity;
    }
}

void RigidBody::AddForce(const glm::vec3& force) {
    // Unlike an impulse, a force applied before the world is known is dropped, not kept.
    if (!world_ || kinematic_) return;
    world_->Sync();
    if (!slot_) return;
    if (slot_->body) {
        slot_->body->applyCentralForce(ToBt(force));
        slot_->body->activate(true);
    } else {
        // Forces add up here, so several calls before the body exists all count.
        slot_->force += force;
    }
}

void RigidBody::AddTorque(const glm::vec3& torque) {
    if (!world_ || kinematic_) return;
    world_->Sync();
    if (!slot_) return;
    if (slot_->body) {
        slot_->body->applyTorque(ToBt(torque));
        slot_->body->activate(true);
    } else {
        slot_->torque += torque;
    }
}

void RigidBody::AddImpulse(const glm::vec3& impulse) {
    // The mass check also protects the divisions below from zero.
    if (kinematic_ || mass_ <= 0.0f) return;
    if (!world_) {
        // An impulse changes velocity by impulse / mass: 10 on a mass of 2 adds 5.
        earlyVelocity_ += Unfrozen(impulse / mass_, frozenPosition_);
        return;
    }
    world_->Sync();
    if (!slot_) return;
    if (slot_->body) {
        // No Unfrozen here: Bullet's own axis factors scale the impulse.
        slot_->body->applyCentralImpulse(ToBt(impulse));
        slot_->body->activate(true);
    } else {
        slot_->velocity += Unfrozen(impulse / mass_, frozenPosition_);
    }
}

void RigidBody::SetFreezePosition(Axes axes) {
    frozenPosition_ = axes;
    if (world_) world_->Refresh(*this);
    // Writing the current velocity back through the setter strips motion already under way along
    // newly frozen axes. On a dynamic body this also wakes it.
    SetVelocity(Velocity());
}

void RigidBody::SetFreezeRotation(Axes axes) {
    frozenRotation_ = axes;
    if (world_) world_->Refresh(*this);
    SetAngularVelocity(AngularVelocity());
}

void RigidBody::SetLinearDamping(float damping) {
    linearDamping_ = damping;
    if (world_) world_->Refresh(*this);
}

void RigidBody::SetAngularDamping(float damping) {
    angularDamping_ = damping;
    if (world_) world_->Refresh(*this);
}

void RigidBody::SetSleepThresholds(float linear, float angular) {
    sleepLinear_ = linear;
    sleepAngular_ = angular;
    if (world_) world_->Refresh(*this);
}

void RigidBody::SetCanSleep(bool canSleep) {
    canSleep_ = canSleep;
    if (world_) world_->Refresh(*this);
}

bool RigidBody::IsSleeping() {
    if (!world_) return false;
    world_->Sync();
    // False for a body without a slot or Bullet body, and for one that is merely about to fall
    // asleep.
    return slot_ && slot_->body && slot_->body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::WakeUp() {
    if (!world_) return;
    world_->Sync();
    if (slot_ && slot_->body) slot_->body->activate(true);
}

void RigidBody::SetContinuousCollision(bool on) {
    continuous_ = on;
    if (world_) world_->Refresh(*this);
}

} // namespace bb
