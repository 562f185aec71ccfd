#pragma once
#include "engine/core/Component.h"

#include <cstdint>
#include <glm/glm.hpp>

namespace bb {

class PhysicsWorld;
namespace detail {
struct BodySlot;
}

// World axes to freeze, combined with |.
enum class Axes : uint8_t { None = 0, X = 1, Y = 2, Z = 4, All = 7 };
constexpr Axes operator|(Axes a, Axes b) {
    return Axes(uint8_t(a) | uint8_t(b));
}
constexpr bool HasAxis(Axes set, Axes axis) {
    return (uint8_t(set) & uint8_t(axis)) != 0;
}

// A simulated body made of the colliders on its object and on children that have no body of their
// own. Dynamic bodies write their pose back to the object after every step; kinematic ones follow the
// object's transform and push dynamic bodies as they go. Moving a dynamic body's transform from game
// code teleports it and keeps its velocity. The centre of mass is the colliders' volume centre.
// While hidden the body is out of the world; it comes back at the object's transform with zero
// velocity unless the game sets one.
class RigidBody : public Component {
public:
    explicit RigidBody(float mass = 1.0f) : mass_(mass) {}
    ~RigidBody() override;

    float Mass() const { return mass_; }
    void SetMass(float mass);
    bool IsKinematic() const { return kinematic_; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);

    glm::vec3 Velocity();
    void SetVelocity(const glm::vec3& velocity);
    // Radians per second about world axes.
    glm::vec3 AngularVelocity();
    void SetAngularVelocity(const glm::vec3& velocity);
    // Acts during the next step only.
    void AddForce(const glm::vec3& force);
    void AddTorque(const glm::vec3& torque);
    // Changes the velocity at once by impulse / mass. Ignored by kinematic bodies.
    void AddImpulse(const glm::vec3& impulse);

    Axes FrozenPosition() const { return frozenPosition_; }
    void SetFreezePosition(Axes axes);
    Axes FrozenRotation() const { return frozenRotation_; }
    void SetFreezeRotation(Axes axes);

    // Drag per second: each step scales the velocity by 1 / (1 + damping * dt).
    float LinearDamping() const { return linearDamping_; }
    void SetLinearDamping(float damping);
    float AngularDamping() const { return angularDamping_; }
    void SetAngularDamping(float damping);

    // A body slower than both thresholds (m/s, rad/s) for two seconds falls asleep until something
    // touches it, moves it or sets its velocity.
    void SetSleepThresholds(float linear, float angular);
    float SleepLinearThreshold() const { return sleepLinear_; }
    float SleepAngularThreshold() const { return sleepAngular_; }
    bool CanSleep() const { return canSleep_; }
    void SetCanSleep(bool canSleep);
    bool IsSleeping();
    void WakeUp();
    // Swept tests for small fast bodies that would otherwise pass through thin colliders.
    bool ContinuousCollision() const { return continuous_; }
    void SetContinuousCollision(bool on);

    void OnCreate() override;
    void OnShow() override;
    void OnHide() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    detail::BodySlot* slot_ = nullptr;
    // Set before the body is registered (inside a build); handed to the world when it registers.
    glm::vec3 earlyVelocity_{0.0f}, earlyAngularVelocity_{0.0f};
    float mass_;
    float linearDamping_ = 0.0f;
    float angularDamping_ = 0.05f;
    float sleepLinear_ = 0.15f;
    float sleepAngular_ = 0.2f;
    Axes frozenPosition_ = Axes::None;
    Axes frozenRotation_ = Axes::None;
    bool kinematic_ = false;
    bool useGravity_ = true;
    bool canSleep_ = true;
    bool continuous_ = false;
};

} // namespace bb
