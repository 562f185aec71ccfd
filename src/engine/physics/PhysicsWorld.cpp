#include "engine/physics/PhysicsWorld.h"

#include "engine/compat/PortableMath.h"

#include "detail/ContactSolver.h"
#include "detail/DynamicsWorld.h"
#include "detail/GridBroadphase.h"
#include "detail/PhysicsSlots.h"
#include "detail/PooledDispatcher.h"
#include "detail/Prefetch.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace bb {

using detail::BodySlot;
using detail::ColliderSlot;
using detail::ContactTracker;
using detail::ToBt;
using detail::ToGlm;

namespace {

// Points closer than this count as touching. Bullet keeps manifold points a little beyond contact;
// this keeps a resting body reported as touching without counting near misses.
constexpr float kContactOffset = 0.01f;
constexpr float kDefaultMargin = 0.04f;
// Marks Bullet objects that never rotate: static colliders, kinematic bodies, rotation frozen.
constexpr int kCannotTurn = 1;
constexpr float kWorldBound = 1000.0f;
// The broadphase's fixed capacity (its handle table is allocated up front): several times the
// largest battle, and small enough that joining and leaving, linear in the count, stay cheap.
constexpr int kMaxObjects = 4095;
// Enough for resting dice and pushing crowds; Bullet's 10 cost a sixth more per step in a crowd.
constexpr int kDefaultSolverIterations = 6;

// Filter groups: solids pair as the usual static / kinematic / dynamic rules say, and the sensor
// bit lets triggers see static and kinematic solids where that makes sense.
constexpr int kDefault = btBroadphaseProxy::DefaultFilter;
constexpr int kStatic = btBroadphaseProxy::StaticFilter;
constexpr int kKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kSensor = btBroadphaseProxy::SensorTrigger;
constexpr int kAll = btBroadphaseProxy::AllFilter;

// Materials combine by their mean, so a bouncy die bounces on a plain floor.
btScalar MeanFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar MeanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// Bullet damps by (1 - d)^dt per step; ours is drag per second, v' = v / (1 + k dt).
btScalar DampingForBullet(float perSecond) {
    if (perSecond <= 0.0f) return 0;
    const double dt = Engine::kFixedStep;
    const double keep = pmath::Pow(1.0 / (1.0 + double(perSecond) * dt), 1.0 / dt);
    return btScalar(std::clamp(1.0 - keep, 0.0, 1.0));
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider::Shape& s) {
    constexpr float kMin = 1e-3f;
    switch (s.kind) {
    case Collider::ShapeKind::Box: {
        const glm::vec3 h = glm::max(s.halfExtents, glm::vec3(kMin));
        auto box = std::make_unique<btBoxShape>(ToBt(h));
        // The margin lies inside the box; a thin box needs a thinner one.
        box->setMargin(std::min(kDefaultMargin, 0.25f * std::min({h.x, h.y, h.z})));
        return box;
    }
    case Collider::ShapeKind::Sphere:
        return std::make_unique<btSphereShape>(std::max(s.radius, kMin));
    case Collider::ShapeKind::Capsule: {
        const float r = std::max(s.radius, kMin);
        const float straight = s.height - 2.0f * r;
        if (straight <= kMin) return std::make_unique<btSphereShape>(r);
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
        return std::make_unique<btCapsuleShape>(r, straight);
    }
    }
    return std::make_unique<btSphereShape>(kMin);
}

float Volume(const Collider::Shape& s) {
    constexpr float kPi = 3.14159265f;
    switch (s.kind) {
    case Collider::ShapeKind::Box:
        return 8.0f * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    case Collider::ShapeKind::Sphere:
        return 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
    case Collider::ShapeKind::Capsule:
        return kPi * s.radius * s.radius * (std::max(0.0f, s.height - 2.0f * s.radius) + 4.0f / 3.0f * s.radius);
    }
    return 0.0f;
}

btTransform Pose(const glm::vec3& p, const glm::quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

bool SameBits(const btMatrix3x3& a, const btMatrix3x3& b) {
    for (int r = 0; r < 3; ++r)
        if (std::memcmp(a[r].m_floats, b[r].m_floats, 3 * sizeof(btScalar)) != 0) return false;
    return true;
}
bool SameBits(const glm::quat& a, const glm::quat& b) {
    return std::memcmp(&a, &b, sizeof(glm::quat)) == 0;
}

template <class T> void EraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

int LayerOf(const void* clientObject) {
    auto* object = static_cast<const btCollisionObject*>(clientObject);
    const GameObject* owner = nullptr;
    if (object->getUserIndex() == detail::kColliderSlot)
        owner = &static_cast<const ColliderSlot*>(object->getUserPointer())->member.collider->gameObject();
    else if (object->getUserIndex() == detail::kBodySlot)
        owner = &static_cast<const BodySlot*>(object->getUserPointer())->component->gameObject();
    if (!owner) return -1;
    const int layer = owner->Layer();
    return layer >= 0 && layer < 32 ? layer : 0;
}

// The usual group and mask test, then the layer matrix.
struct LayerFilter : btOverlapFilterCallback {
    const uint32_t* matrix = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const int la = LayerOf(a->m_clientObject), lb = LayerOf(b->m_clientObject);
        return la < 0 || lb < 0 || ((matrix[la] >> lb) & 1u) != 0;
    }
};

// Wakes the dynamic bodies whose bounds overlap a box, so they notice a static collider moving.
struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object && !object->isStaticOrKinematicObject()) object->activate(true);
        return true;
    }
};

} // namespace

struct PhysicsWorld::Impl {
    // Bodies packed in blocks rather than spread over the heap: every step walks all of them several
    // times. First, so it outlives everything that holds a body.
    detail::BlockPool bodyPool{sizeof(detail::Body), 512};
    // Their slots likewise, in the order the components came.
    detail::BlockPool bodySlotPool{sizeof(BodySlot), 512};
    detail::BlockPool colliderSlotPool{sizeof(ColliderSlot), 512};
    btDefaultCollisionConfiguration config{detail::UnpooledConfiguration()};
    // Bullet leaves sphere against box to its general convex test, whose penetration search runs for
    // every soldier pressed into the wall or a die; the direct test finds the same rounded-box contact.
    // The dispatcher's own sphere algorithms (that test, and sphere against sphere) are Bullet's to
    // the bit and write their contacts straight into the manifold.
    detail::PooledDispatcher dispatcher{&config};
    // Sweep and prune's pairs (16-bit cells of 3 cm keep bodies resting side by side from reordering
    // on every jitter of their height), found through a grid of soldier-sized cells so that a crowd
    // on one floor costs what its neighbours cost. No ray accelerator: queries are rare and walk the
    // bodies. Objects beyond the bounds are clamped to them (found as overlapping there, sorted out by
    // the narrow phase).
    detail::GridBroadphase broadphase{btVector3(-kWorldBound, -kWorldBound, -kWorldBound),
                                      btVector3(kWorldBound, kWorldBound, kWorldBound), kMaxObjects + 1};
    detail::ContactSolver solver;
    detail::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    ContactTracker tracker;
    std::vector<detail::Pooled<BodySlot>> bodies;
    std::vector<detail::Pooled<ColliderSlot>> colliders;
    std::vector<BodySlot*> dirtyBodies;
    std::vector<ColliderSlot*> dirtyColliders;
    // Shapes a Bullet body may still point at until it is rebuilt; freed at the end of a sync.
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    std::vector<ContactTracker::Event> events;
    int bodiesInWorld = 0;
    bool warnedFull = false;
    uint32_t layerMatrix[32];
    LayerFilter layerFilter;

    Impl() {
        std::fill(std::begin(layerMatrix), std::end(layerMatrix), ~0u);
        layerFilter.matrix = layerMatrix;
        dispatcher.RegisterSphereAlgorithms();
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&layerFilter);
        gCalculateCombinedFrictionCallback = &MeanFriction;
        gCalculateCombinedRestitutionCallback = &MeanRestitution;
        world.setGravity(btVector3(0, btScalar(-9.81), 0));
        world.getSolverInfo().m_numIterations = kDefaultSolverIterations;
        // Static and sleeping objects keep their bounds; moved ones are updated where they move.
        world.setForceUpdateAllAabbs(false);
        world.setSynchronizeAllMotionStates(false);
    }

    ~Impl() {
        for (auto& b : bodies)
            if (b->body) world.removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->object) world.removeCollisionObject(c->object.get());
    }

    void MarkDirty(BodySlot* b) {
        if (b->dirty) return;
        b->dirty = true;
        dirtyBodies.push_back(b);
    }
    void MarkDirty(ColliderSlot* c) {
        if (c->dirty) return;
        c->dirty = true;
        dirtyColliders.push_back(c);
    }
    // Every collider at or under the body's object may bind differently now.
    void MarkSubtreeDirty(BodySlot* b) {
        MarkDirty(b);
        for (auto* c : b->component->gameObject().GetComponentsInChildren<Collider>(true))
            if (c->slot_) MarkDirty(c->slot_);
    }

    // Asked before every velocity read and write; almost always nothing is waiting, so the test is
    // kept apart from the work, where a call costs next to nothing.
    void Sync() {
        if (dirtyColliders.empty() && dirtyBodies.empty() && retired.empty()) return;
        SyncNow();
    }

    [[gnu::noinline]] void SyncNow() {
        while (!dirtyColliders.empty() || !dirtyBodies.empty()) {
            std::vector<ColliderSlot*> cs;
            cs.swap(dirtyColliders);
            std::sort(cs.begin(), cs.end(), [](auto* x, auto* y) { return x->sequence < y->sequence; });
            for (auto* c : cs) {
                c->dirty = false;
                Rebind(*c);
            }
            std::vector<BodySlot*> bs;
            bs.swap(dirtyBodies);
            std::sort(bs.begin(), bs.end(), [](auto* x, auto* y) { return x->sequence < y->sequence; });
            for (auto* b : bs) {
                b->dirty = false;
                Build(*b);
            }
        }
        retired.clear();
    }

    void Detach(ColliderSlot& c) {
        if (c.object) {
            world.removeCollisionObject(c.object.get());
            c.object.reset();
        }
        if (c.body) {
            if (c.body->solo == &c) c.body->solo = nullptr;
            EraseValue(c.body->colliders, &c);
            MarkDirty(c.body);
            c.body = nullptr;
        }
        c.childIndex = -1;
        if (c.shape) retired.push_back(std::move(c.shape));
    }

    static BodySlot* FindBody(Collider& collider) {
        for (GameObject* o = &collider.gameObject(); o; o = o->Parent())
            for (auto* rb : o->GetComponents<RigidBody>())
                if (rb->slot_ && rb->slot_->shown) return rb->slot_;
        return nullptr;
    }

    void Rebind(ColliderSlot& c) {
        Detach(c);
        if (!c.shown) return;
        Collider& collider = *c.member.collider;
        c.member.trigger = collider.IsTrigger();
        if (BodySlot* b = FindBody(collider)) {
            c.body = b;
            auto at = std::lower_bound(b->colliders.begin(), b->colliders.end(), &c,
                                       [](auto* x, auto* y) { return x->sequence < y->sequence; });
            b->colliders.insert(at, &c);
            MarkDirty(b);
            if (!c.member.trigger) return; // part of the body's shape, built with it
        }
        BuildOwnObject(c);
    }

    // The broadphase cannot grow: a full world leaves newcomers out rather than corrupting it.
    bool HasRoom() {
        if (world.getNumCollisionObjects() < kMaxObjects) return true;
        if (!warnedFull) {
            warnedFull = true;
            if (Engine* e = Engine::Current())
                e->log().Warning("physics: " + std::to_string(kMaxObjects) + " objects in the world; more stay out");
        }
        return false;
    }

    // Static colliders and triggers: an object of their own at the collider's pose.
    void BuildOwnObject(ColliderSlot& c) {
        if (!HasRoom()) return;
        Collider& collider = *c.member.collider;
        const Transform& t = collider.gameObject().transform();
        c.lastPosition = t.Position();
        c.lastRotation = t.Rotation();
        c.lastScale = t.LossyScale();
        c.shape = MakeShape(collider.Describe(c.lastScale));
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setWorldTransform(OwnPose(c));
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.member.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.object->setCollisionFlags(flags);
        c.object->setFriction(collider.Friction());
        c.object->setRestitution(collider.Restitution());
        c.object->setUserPointer(&c);
        c.object->setUserIndex(detail::kColliderSlot);
        c.object->setUserIndex2(kCannotTurn);
        // Always awake, so a trigger still sees a die that fell asleep on it.
        c.object->forceActivationState(DISABLE_DEACTIVATION);
        int group = kStatic, mask = kDefault | kSensor;
        if (c.member.trigger) {
            if (!c.body) {
                group = kStatic | kSensor;
                mask = kDefault | kKinematic;
            } else {
                group = (c.body->component->IsKinematic() ? kKinematic : kDefault) | kSensor;
                mask = kAll;
            }
        }
        world.addCollisionObject(c.object.get(), group, mask);
    }

    btTransform OwnPose(const ColliderSlot& c) const {
        const glm::vec3 center = c.lastScale * c.member.collider->Center();
        return Pose(c.lastPosition + c.lastRotation * center, c.lastRotation);
    }

    void RemoveBody(BodySlot& b) {
        if (!b.body) return;
        world.removeRigidBody(b.body.get());
        b.body.reset();
        if (b.compound) retired.push_back(std::move(b.compound));
        --bodiesInWorld;
    }

    // Placement of a collider's object relative to the body's object (rotation frame, no scale).
    static void Relative(const Transform& body, const Transform& part, glm::vec3& pos, glm::quat& rot) {
        const glm::quat inv = glm::inverse(body.Rotation());
        pos = inv * (part.Position() - body.Position());
        rot = glm::normalize(inv * part.Rotation());
    }

    void Build(BodySlot& b) {
        if (b.body) {
            if (!b.hiddenSinceBuild) {
                b.velocity = ToGlm(b.body->getLinearVelocity());
                b.angularVelocity = ToGlm(b.body->getAngularVelocity());
                b.force += ToGlm(b.body->getTotalForce());
                b.torque += ToGlm(b.body->getTotalTorque());
            }
            RemoveBody(b);
        }
        b.hiddenSinceBuild = false;
        b.solo = nullptr;
        for (auto* c : b.colliders)
            if (!c->member.trigger && c->shape) {
                retired.push_back(std::move(c->shape));
                c->childIndex = -1;
            }
        if (!b.shown) return;

        RigidBody& rb = *b.component;
        const Transform& bt = rb.gameObject().transform();
        const glm::vec3 position = bt.Position();
        const glm::quat rotation = bt.Rotation();
        const glm::vec3 scale = bt.LossyScale();

        struct Part {
            ColliderSlot* slot;
            glm::vec3 center;
            glm::quat rotation;
            float volume;
        };
        std::vector<Part> parts;
        b.hasChildColliders = false;
        for (auto* c : b.colliders) {
            if (c->member.trigger) continue;
            Collider& collider = *c->member.collider;
            glm::vec3 relPos(0.0f);
            glm::quat relRot(1.0f, 0.0f, 0.0f, 0.0f);
            glm::vec3 partScale = scale;
            if (&collider.gameObject() != &rb.gameObject()) {
                const Transform& ct = collider.gameObject().transform();
                Relative(bt, ct, relPos, relRot);
                partScale = ct.LossyScale();
                b.hasChildColliders = true;
            }
            c->lastPosition = relPos;
            c->lastRotation = relRot;
            c->lastScale = partScale;
            const Collider::Shape shape = collider.Describe(partScale);
            c->shape = MakeShape(shape);
            parts.push_back({c, relPos + relRot * (partScale * collider.Center()), relRot, Volume(shape)});
        }
        if (parts.empty()) return; // no solid collider: nothing to simulate yet
        if (!HasRoom()) return;

        glm::vec3 com(0.0f);
        float total = 0.0f;
        for (auto& p : parts) {
            com += p.center * p.volume;
            total += p.volume;
        }
        if (total > 0.0f) {
            com /= total;
        } else {
            com = parts.front().center;
        }
        b.centerOfMass = com;

        btCollisionShape* shape = nullptr;
        const bool single = parts.size() == 1 && parts[0].rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        if (single) {
            shape = parts[0].slot->shape.get();
            b.centerOfMass = parts[0].center;
            b.solo = parts[0].slot;
        } else {
            b.compound = std::make_unique<btCompoundShape>(true, int(parts.size()));
            for (size_t i = 0; i < parts.size(); ++i) {
                b.compound->addChildShape(Pose(parts[i].center - com, parts[i].rotation), parts[i].slot->shape.get());
                parts[i].slot->childIndex = int(i);
            }
            shape = b.compound.get();
        }

        const bool kinematic = rb.IsKinematic();
        b.kinematic = kinematic;
        const btScalar mass = kinematic ? btScalar(0) : btScalar(std::max(rb.Mass(), 1e-4f));
        btVector3 inertia(0, 0, 0);
        if (!kinematic) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = Pose(position + rotation * b.centerOfMass, rotation);
        const Collider& first = *parts.front().slot->member.collider;
        info.m_friction = first.Friction();
        info.m_restitution = first.Restitution();
        b.body = detail::MakePooled<detail::Body>(bodyPool, info);
        btRigidBody& body = *b.body;
        body.setUserPointer(&b);
        body.setUserIndex(detail::kBodySlot);
        if (kinematic) {
            // Mass 0 made it static; kinematic bodies must not read as static or Bullet never derives
            // the velocity they push with.
            body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
            body.forceActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(&body, kKinematic, kDefault | kSensor);
        } else {
            world.addRigidBody(&body, kDefault, kAll);
        }
        ++bodiesInWorld;
        Refresh(b);
        if (!kinematic) {
            body.setLinearVelocity(ToBt(b.velocity));
            body.setAngularVelocity(ToBt(b.angularVelocity));
            body.applyCentralForce(ToBt(b.force));
            body.applyTorque(ToBt(b.torque));
        }
        b.velocity = b.angularVelocity = b.force = b.torque = glm::vec3(0.0f);
        b.lastPosition = position;
        b.lastRotation = rotation;
        b.lastScale = scale;
    }

    // Settings that Bullet takes in place.
    void Refresh(BodySlot& b) {
        if (!b.body) return;
        const RigidBody& rb = *b.component;
        btRigidBody& body = *b.body;
        body.setDamping(DampingForBullet(rb.LinearDamping()), DampingForBullet(rb.AngularDamping()));
        body.setSleepingThresholds(rb.SleepLinearThreshold(), rb.SleepAngularThreshold());
        auto factor = [](Axes frozen) {
            return btVector3(HasAxis(frozen, Axes::X) ? 0 : 1, HasAxis(frozen, Axes::Y) ? 0 : 1,
                             HasAxis(frozen, Axes::Z) ? 0 : 1);
        };
        body.setLinearFactor(factor(rb.FrozenPosition()));
        body.setAngularFactor(factor(rb.FrozenRotation()));
        // Gyroscopic terms cost time in every step and mean nothing for a body that cannot turn.
        const bool cannotTurn = rb.IsKinematic() || rb.FrozenRotation() == Axes::All;
        body.setUserIndex2(cannotTurn ? kCannotTurn : 0);
        if (cannotTurn) {
            body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        } else {
            body.setFlags(body.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        }
        if (rb.IsKinematic()) return;
        if (rb.UseGravity()) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(world.getGravity());
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        if (rb.ContinuousCollision()) {
            btVector3 lo, hi;
            body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 size = hi - lo;
            const btScalar smallest = std::min({size.x(), size.y(), size.z()});
            body.setCcdMotionThreshold(smallest * btScalar(0.5));
            body.setCcdSweptSphereRadius(smallest * btScalar(0.4));
        } else {
            body.setCcdMotionThreshold(0);
        }
        if (!rb.CanSleep()) {
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else if (body.getActivationState() == DISABLE_DEACTIVATION) {
            body.forceActivationState(ACTIVE_TAG);
        }
    }

    // Pushes into Bullet every pose that game code changed since the last synchronisation.
    void PushMoves() {
        for (auto& slot : bodies) {
            BodySlot& b = *slot;
            if (!b.body) continue;
            const Transform& t = *b.transform;
            if (t.LossyScale() != b.lastScale || ChildPartsMoved(b)) {
                MarkDirty(&b); // rebuilt below at the object's current pose
                continue;
            }
            const glm::vec3 p = t.Position();
            const glm::quat q = t.Rotation();
            if (p == b.lastPosition && q == b.lastRotation) continue;
            const btTransform pose = Pose(p + q * b.centerOfMass, q);
            b.body->setWorldTransform(pose);
            // A kinematic body keeps its previous interpolation pose: Bullet derives the velocity it
            // pushes with from the difference.
            if (!b.kinematic) {
                b.body->setInterpolationWorldTransform(pose);
                b.body->activate(true);
            }
            b.lastPosition = p;
            b.lastRotation = q;
        }
        for (auto& slot : colliders) {
            ColliderSlot& c = *slot;
            if (!c.object) continue;
            const Transform& t = c.member.collider->gameObject().transform();
            if (t.LossyScale() != c.lastScale) {
                MarkDirty(&c);
                continue;
            }
            const glm::vec3 p = t.Position();
            const glm::quat q = t.Rotation();
            if (p == c.lastPosition && q == c.lastRotation) continue;
            c.lastPosition = p;
            c.lastRotation = q;
            const bool wake = !c.member.trigger && !c.body;
            btVector3 oldLo, oldHi;
            if (wake) c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), oldLo, oldHi);
            c.object->setWorldTransform(OwnPose(c));
            world.updateSingleAabb(c.object.get());
            if (wake) {
                btVector3 lo, hi;
                c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), lo, hi);
                lo.setMin(oldLo);
                hi.setMax(oldHi);
                WakeCallback cb;
                broadphase.aabbTest(lo, hi, cb);
            }
        }
        Sync();
    }

    bool ChildPartsMoved(const BodySlot& b) const {
        if (!b.hasChildColliders) return false;
        const Transform& bt = *b.transform;
        for (auto* c : b.colliders) {
            if (c->member.trigger || &c->member.collider->gameObject().transform() == &bt) continue;
            const Transform& ct = c->member.collider->gameObject().transform();
            glm::vec3 pos;
            glm::quat rot;
            Relative(bt, ct, pos, rot);
            // Small drift from float round trips is not a move.
            if (glm::any(glm::greaterThan(glm::abs(pos - c->lastPosition), glm::vec3(1e-5f))) ||
                std::fabs(glm::dot(rot, c->lastRotation)) < 1.0f - 1e-6f || ct.LossyScale() != c->lastScale)
                return true;
        }
        return false;
    }

    void WriteBack() {
        for (auto& slot : bodies) {
            BodySlot& b = *slot;
            if (!b.body || b.kinematic || !b.body->isActive()) continue;
            const btTransform& pose = b.body->getWorldTransform();
            Transform& t = *b.transform;
            // The same basis as last time gives the same rotation; a root object that still has
            // it needs neither the conversion nor the write (most bodies of a crowd never turn).
            const bool root = t.Rooted();
            const bool kept = root && b.writtenBasis && SameBits(pose.getBasis(), *b.writtenBasis) &&
                              SameBits(t.Rotation(), b.writtenRotation);
            if (!kept) {
                t.SetRotation(ToGlm(pose.getRotation()));
                if (root) {
                    b.writtenBasis = pose.getBasis();
                    b.writtenRotation = t.Rotation();
                } else {
                    b.writtenBasis.reset();
                }
            }
            t.SetPosition(ToGlm(pose.getOrigin()) - t.Rotation() * b.centerOfMass);
            // Keep what the transform reads back, so float round trips do not look like moves.
            b.lastPosition = t.Position();
            b.lastRotation = t.Rotation();
        }
    }

    static ColliderSlot* Resolve(const btCollisionObject* object, int childIndex) {
        if (!object) return nullptr;
        if (object->getUserIndex() == detail::kColliderSlot)
            return static_cast<ColliderSlot*>(object->getUserPointer());
        if (object->getUserIndex() != detail::kBodySlot) return nullptr;
        auto* b = static_cast<BodySlot*>(object->getUserPointer());
        if (b->solo) return b->solo;
        ColliderSlot* only = nullptr;
        for (auto* c : b->colliders) {
            if (c->member.trigger) continue;
            if (!b->compound) return c;
            if (c->childIndex == childIndex) return c;
            if (!only) only = c;
        }
        return b->compound ? nullptr : only;
    }

    void Scan() {
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            // A manifold remembers the tracker's pair it fed last (Bullet leaves the companion ids
            // to their users): that pair is asked for a few manifolds ahead, and found without a
            // search through the sides' links.
            if (i + detail::kFetchAhead < n)
                tracker.FetchPair(dispatcher.getManifoldByIndexInternal(i + detail::kFetchAhead)->m_companionIdA);
            const int points = m->getNumContacts();
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getDistance() >= kContactOffset) continue;
                ColliderSlot* a = Resolve(m->getBody0(), pt.m_index0);
                ColliderSlot* b = Resolve(m->getBody1(), pt.m_index1);
                if (!a || !b || a == b) continue;
                if (a->body && a->body == b->body) continue; // a body's own trigger
                const glm::vec3 point = ToGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
                tracker.Touch(&a->member, &b->member, point, ToGlm(pt.m_normalWorldOnB), pt.getDistance(),
                              m->m_companionIdA);
            }
            // Nothing pushes a trigger's points apart, so Bullet keeps stale ones that read deeper and
            // deeper as a body passes through. Start every step afresh: only overlaps found now count.
            // Two sides that cannot turn need no remembered points either (one fresh point holds an
            // upright soldier as well as four), and a crowd of them solves several times faster.
            if (((m->getBody0()->getCollisionFlags() | m->getBody1()->getCollisionFlags()) &
                 btCollisionObject::CF_NO_CONTACT_RESPONSE) ||
                (m->getBody0()->getUserIndex2() == kCannotTurn && m->getBody1()->getUserIndex2() == kCannotTurn))
                m->clearManifold();
        }
    }

    static void DeliverSide(GameObject::ContactKind kind, Collider* self, Collider* other, const glm::vec3& point,
                            const glm::vec3& normal) {
        GameObject& object = self->gameObject();
        RigidBody* body = self->slot_ && self->slot_->body ? self->slot_->body->component : nullptr;
        // "Continue" goes only where something listens: most touching pairs of a crowd or a pile
        // have no such side.
        if (kind == GameObject::ContactKind::Continue && !object.HearsContactContinue() &&
            !(body && body->gameObject().HearsContactContinue()))
            return;
        if (!self->IsActiveAndEnabled()) return;
        Contact contact;
        contact.other = &other->gameObject();
        contact.otherCollider = other;
        contact.otherTag = other->gameObject().Tag();
        contact.point = point;
        contact.normal = normal;
        object.SendContact(kind, contact);
        if (body && &body->gameObject() != &object && self->IsActiveAndEnabled() && body->IsActiveAndEnabled())
            body->gameObject().SendContact(kind, contact);
    }

    void Deliver(const std::vector<ContactTracker::Event>& list) {
        for (const auto& e : list) {
            if (e.toA) DeliverSide(e.kind, e.a, e.b, e.point, e.normal);
            if (e.toB) DeliverSide(e.kind, e.b, e.a, e.point, -e.normal);
        }
    }

    void Dispatch() {
        events.clear();
        tracker.EndScan(events);
        std::vector<ContactTracker::Event> list;
        list.swap(events);
        Deliver(list);
        // Handlers that hid or ended objects left ends for the other sides; they go out in this
        // dispatch, while every object named in them still exists.
        for (;;) {
            list.clear();
            tracker.TakeQueued(list);
            if (list.empty()) break;
            Deliver(list);
        }
        events.swap(list);
    }

    void PrepareQuery() {
        Sync();
        PushMoves();
        world.updateAabbs();
    }

    static bool Accepts(const btCollisionObject* object, int layerMask, bool hitTriggers) {
        if (!hitTriggers && (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        const int layer = LayerOf(object);
        return layer >= 0 && (layerMask & (1 << layer)) != 0;
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave first (the engine removes objects before systems); anything left
    // must not point here afterwards.
    for (auto& b : impl_->bodies) {
        b->component->world_ = nullptr;
        b->component->slot_ = nullptr;
    }
    for (auto& c : impl_->colliders) {
        c->member.collider->world_ = nullptr;
        c->member.collider->slot_ = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Get(Engine& engine) {
    if (auto* world = engine.GetSystem<PhysicsWorld>()) return *world;
    return engine.AddSystem<PhysicsWorld>();
}

glm::vec3 PhysicsWorld::Gravity() const {
    return ToGlm(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    impl_->world.setGravity(ToBt(gravity));
}

void PhysicsWorld::SetSolverIterations(int iterations) {
    impl_->world.getSolverInfo().m_numIterations = std::max(1, iterations);
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return;
    auto set = [&](int a, int b) {
        if (collide) {
            impl_->layerMatrix[a] |= 1u << b;
        } else {
            impl_->layerMatrix[a] &= ~(1u << b);
        }
    };
    set(layerA, layerB);
    set(layerB, layerA);
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return true;
    return ((impl_->layerMatrix[layerA] >> layerB) & 1u) != 0;
}

int PhysicsWorld::Capacity() {
    return kMaxObjects;
}

int PhysicsWorld::BodyCount() {
    impl_->Sync();
    return impl_->bodiesInWorld;
}

int PhysicsWorld::ContactCount() const {
    return int(impl_->tracker.OpenPairs());
}

void PhysicsWorld::Sync() {
    impl_->Sync();
}

void PhysicsWorld::FixedStep(double dt) {
    Impl& I = *impl_;
    I.Sync();
    I.PushMoves();
    // One exact step: no accumulator, no substeps, nothing that depends on wall time.
    I.world.stepSimulation(btScalar(dt), 0, btScalar(dt));
    I.WriteBack();
    I.Scan();
    I.Dispatch();
}

void PhysicsWorld::Register(RigidBody& rb) {
    auto slot = detail::MakePooled<BodySlot>(impl_->bodySlotPool);
    slot->component = &rb;
    slot->transform = &rb.gameObject().transform();
    slot->sequence = rb.Sequence();
    slot->index = impl_->bodies.size();
    slot->velocity = rb.earlyVelocity_;
    slot->angularVelocity = rb.earlyAngularVelocity_;
    rb.slot_ = slot.get();
    impl_->bodies.push_back(std::move(slot));
}

void PhysicsWorld::Unregister(RigidBody& rb) {
    Impl& I = *impl_;
    BodySlot* b = rb.slot_;
    if (!b) return;
    EraseValue(I.dirtyBodies, b);
    I.RemoveBody(*b);
    for (auto* c : std::vector<ColliderSlot*>(b->colliders)) {
        c->body = nullptr;
        if (c->object) { // a trigger riding along: its filter group changes
            I.world.removeCollisionObject(c->object.get());
            c->object.reset();
        }
        c->childIndex = -1;
        if (c->shape) I.retired.push_back(std::move(c->shape));
        I.MarkDirty(c);
    }
    b->colliders.clear();
    const size_t index = b->index;
    std::swap(I.bodies[index], I.bodies.back());
    I.bodies[index]->index = index;
    I.bodies.pop_back();
    rb.slot_ = nullptr;
}

void PhysicsWorld::SetShown(RigidBody& rb, bool shown) {
    BodySlot* b = rb.slot_;
    if (!b) return;
    b->shown = shown;
    if (!shown) {
        b->hiddenSinceBuild = true;
        b->velocity = b->angularVelocity = b->force = b->torque = glm::vec3(0.0f);
    }
    impl_->MarkSubtreeDirty(b);
}

void PhysicsWorld::Rebuild(RigidBody& rb) {
    if (rb.slot_) impl_->MarkSubtreeDirty(rb.slot_);
}

void PhysicsWorld::Refresh(RigidBody& rb) {
    if (rb.slot_) impl_->Refresh(*rb.slot_);
}

void PhysicsWorld::Register(Collider& collider) {
    auto slot = detail::MakePooled<ColliderSlot>(impl_->colliderSlotPool);
    slot->member.collider = &collider;
    slot->member.sequence = collider.Sequence();
    slot->member.trigger = collider.IsTrigger();
    slot->sequence = collider.Sequence();
    slot->index = impl_->colliders.size();
    collider.slot_ = slot.get();
    impl_->colliders.push_back(std::move(slot));
}

void PhysicsWorld::Unregister(Collider& collider) {
    Impl& I = *impl_;
    ColliderSlot* c = collider.slot_;
    if (!c) return;
    EraseValue(I.dirtyColliders, c);
    I.Detach(*c);
    I.tracker.Gone(&c->member);
    const size_t index = c->index;
    std::swap(I.colliders[index], I.colliders.back());
    I.colliders[index]->index = index;
    // The shape may still sit in a body's compound until that body is rebuilt.
    I.colliders.pop_back();
    collider.slot_ = nullptr;
}

void PhysicsWorld::SetShown(Collider& collider, bool shown) {
    ColliderSlot* c = collider.slot_;
    if (!c) return;
    c->shown = shown;
    // A hidden collider's open contacts: the collider itself hears nothing more, the other side gets
    // an end (or leave) at the next dispatch. Same rule for contacts and triggers.
    if (!shown) impl_->tracker.Left(&c->member);
    impl_->MarkDirty(c);
}

void PhysicsWorld::Rebuild(Collider& collider, bool leaves) {
    ColliderSlot* c = collider.slot_;
    if (!c) return;
    if (leaves) impl_->tracker.Left(&c->member);
    c->member.trigger = collider.IsTrigger();
    impl_->MarkDirty(c);
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit* hit,
                           int layerMask, bool hitTriggers) {
    const float length = glm::length(direction);
    if (length <= 0.0f || maxDistance <= 0.0f) return false;
    Impl& I = *impl_;
    I.PrepareQuery();
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + direction / length * maxDistance);

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& a, const btVector3& b, const Impl& impl, int mask, bool triggers)
            : ClosestRayResultCallback(a, b), impl(impl), mask(mask), triggers(triggers) {}
        const Impl& impl;
        int mask;
        bool triggers;
        int child = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            // For a compound, Bullet reports the child index as the triangle index.
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    } cb(from, to, I, layerMask, hitTriggers);
    I.world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    ColliderSlot* slot = Impl::Resolve(cb.m_collisionObject, cb.child);
    if (!slot) return false;
    if (hit) {
        hit->collider = slot->member.collider;
        hit->object = &slot->member.collider->gameObject();
        hit->point = ToGlm(cb.m_hitPointWorld);
        hit->normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
        hit->distance = float(cb.m_closestHitFraction) * maxDistance;
    }
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                                   bool hitTriggers) {
    std::vector<Collider*> out;
    if (radius <= 0.0f) return out;
    Impl& I = *impl_;
    I.PrepareQuery();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(Pose(center, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)));

    struct Callback : btCollisionWorld::ContactResultCallback {
        Callback(const Impl& impl, const btCollisionObject* probe, int mask, bool triggers)
            : impl(impl), probe(probe), mask(mask), triggers(triggers) {}
        const Impl& impl;
        const btCollisionObject* probe;
        int mask;
        bool triggers;
        std::vector<ColliderSlot*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return object != probe && impl.Accepts(object, mask, triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            if (cp.getDistance() > 0) return 0;
            const bool probeFirst = w0->getCollisionObject() == probe;
            ColliderSlot* slot =
                Impl::Resolve(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(), probeFirst ? i1 : i0);
            if (slot && std::find(found.begin(), found.end(), slot) == found.end()) found.push_back(slot);
            return 0;
        }
    } cb(I, &probe, layerMask, hitTriggers);
    I.world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto* x, auto* y) { return x->sequence < y->sequence; });
    for (auto* slot : cb.found)
        out.push_back(slot->member.collider);
    return out;
}

} // namespace bb
