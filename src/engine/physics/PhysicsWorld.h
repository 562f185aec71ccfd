#pragma once
#include "engine/core/System.h"
#include "engine/physics/RaycastHit.h"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace bb {

class Collider;
class Engine;
class RigidBody;

// The rigid-body simulation of one engine, on Bullet: a single-threaded discrete world stepped exactly
// once per engine fixed step (no substeps), so the same inputs give the same trajectories.
//
// One fixed step: pending joins and leaves -> transforms moved by game code are pushed into the world
// (dynamic bodies teleport, kinematic ones move as targets and push, static colliders follow) -> the
// simulation step -> dynamic bodies write their pose back -> contact and trigger callbacks.
//
// Callbacks go to both sides through GameObject::SendContact, skipping a side that is hidden or ended
// by then (also by an earlier callback of the same dispatch), and sending "continue" only to a side
// whose object (or its body's object) has a component that hears it. A collider that leaves the world
// (hidden, released, ended) gets nothing more about its open contacts; the other side gets an end
// (or leave) at the next dispatch, unless the leaver's object is removed for good before it.
class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The engine's world; added to the engine on first use.
    static PhysicsWorld& Get(Engine& engine);

    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);
    // Contact solver passes per step (6 unless set).
    void SetSolverIterations(int iterations);

    // Whether colliders on two layers (0..31, the objects' layers; a body uses its object's layer)
    // touch at all. Everything touches by default. Takes effect when colliders next start to overlap,
    // so set it up before the scene fills. Soldiers that stand on a flat board, for example, need no
    // contact with the ground: a layer of their own that skips it halves the cost of a crowd.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    // First collider hit along the ray within maxDistance, among objects whose layer bit is in
    // layerMask. Triggers only when asked.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit* hit = nullptr,
                 int layerMask = ~0, bool hitTriggers = false);
    // Colliders touching the sphere, in creation order.
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask = ~0,
                                         bool hitTriggers = false);

    // Objects (bodies, static colliders, triggers) the simulation holds at most. Beyond it newcomers
    // stay out of the simulation, with one warning in the log.
    static int Capacity();
    int BodyCount();          // bodies in the simulation, pending joins and leaves done
    int ContactCount() const; // open touching pairs (contacts and triggers)

    void FixedStep(double dt) override;

private:
    friend class RigidBody;
    friend class Collider;
    struct Impl;

    void Register(RigidBody& body);
    void Unregister(RigidBody& body);
    void SetShown(RigidBody& body, bool shown);
    // Mass, kinematic flag or continuous collision changed: the Bullet body is rebuilt.
    void Rebuild(RigidBody& body);
    // Damping, gravity, frozen axes or sleeping changed: applied in place.
    void Refresh(RigidBody& body);
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void SetShown(Collider& collider, bool shown);
    void Rebuild(Collider& collider, bool leaves);
    // Builds pending joins so the body's live state can be read or written.
    void Sync();

    std::unique_ptr<Impl> impl_;
};

} // namespace bb
