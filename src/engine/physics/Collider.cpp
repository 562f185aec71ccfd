/*
 * Stores the settings and passes changes to the PhysicsWorld, which only queues the collider until
 * its next sync, so several setters in a row share one rebuild. Before OnCreate there is no world
 * and values are just kept.
 */
#include "engine/physics/Collider.h"

#include "detail/PhysicsSlots.h"
#include "engine/physics/PhysicsWorld.h"

namespace bb {

Collider::~Collider() {
    // Null if OnCreate never ran or the world was destroyed first, as its destructor clears this
    // pointer.
    if (world_) world_->Unregister(*this);
}

void Collider::OnCreate() {
    world_ = &PhysicsWorld::Get(engine());
    world_->Register(*this);
}

void Collider::OnShow() {
    if (world_) world_->SetShown(*this, true);
}

void Collider::OnHide() {
    if (world_) world_->SetShown(*this, false);
}

void Collider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == trigger_) return;
    trigger_ = trigger;
    if (world_) world_->Rebuild(*this, true);
}

void Collider::SetFriction(float friction) {
    friction_ = friction;
    ShapeChanged();
}

void Collider::SetRestitution(float restitution) {
    restitution_ = restitution;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (world_) world_->Rebuild(*this, false);
}

RigidBody* Collider::AttachedBody() const {
    // Binding to a body is deferred, so pending changes must be applied before slot_->body is
    // read.
    if (world_) world_->Sync();
    return slot_ && slot_->body ? slot_->body->component : nullptr;
}

} // namespace bb
