#pragma once
// Private to the physics layer.
#include <btBulletCollisionCommon.h>

namespace bb::detail {

// What btManifoldResult::addContactPoint and refreshContactPoints do for a pair the dispatcher walks
// itself (its two objects at their own world transforms, no part or triangle indices), written
// straight into the manifold: the same floats, without the point built aside, copied in and its
// impulses copied back, and without the calls Bullet spends on the cache search and the refresh.
// Only where Bullet's path would do nothing more: Allowed() says when.
class ManifoldWriter {
public:
    ManifoldWriter(btPersistentManifold* manifold, const btCollisionObject* a, const btCollisionObject* b)
        : manifold_(manifold), a_(a), b_(b) {}

    // No contact callback of Bullet's is set; checked once per walk of the pairs.
    static bool NoCallbacks();
    // Neither object asks for what only btManifoldResult handles: material callbacks, contact
    // stiffness, friction anchors.
    static bool Allowed(const btCollisionObject* a, const btCollisionObject* b) {
        constexpr int kOwn = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                             btCollisionObject::CF_HAS_CONTACT_STIFFNESS_DAMPING |
                             btCollisionObject::CF_HAS_FRICTION_ANCHOR;
        return ((a->getCollisionFlags() | b->getCollisionFlags()) & kOwn) == 0;
    }

    btPersistentManifold* Manifold() const { return manifold_; }
    void Add(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth);
    void Refresh();
    // clearManifold: without callbacks, only the count.
    void Clear() { manifold_->setNumContacts(0); }

private:
    btPersistentManifold* manifold_;
    const btCollisionObject* a_;
    const btCollisionObject* b_;
};

// The same calls through Bullet's own result, for pairs inside compounds and anyone else's walk.
class ResultWriter {
public:
    ResultWriter(btPersistentManifold* manifold, btManifoldResult* out) : manifold_(manifold), out_(out) {
        out_->setPersistentManifold(manifold);
    }
    btPersistentManifold* Manifold() const { return manifold_; }
    void Add(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) {
        out_->addContactPoint(normalOnB, pointOnB, depth);
    }
    void Refresh() { out_->refreshContactPoints(); }
    void Clear() { manifold_->clearManifold(); }

private:
    btPersistentManifold* manifold_;
    btManifoldResult* out_;
};

} // namespace bb::detail
