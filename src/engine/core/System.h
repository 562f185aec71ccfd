#pragma once

namespace bb {

class GameObject;

// A subsystem that works in batches inside the engine's step (physics, tweens, ...).
// Added to the engine once; called in the order added.
class System {
public:
    virtual ~System() = default;
    // First thing in a fixed step, before any component's: work handed over from other threads
    // enters the step here.
    virtual void BeforeFixedStep(double /*dt*/) {}
    // After the components' fixed updates: the physics simulation and its callbacks go here.
    virtual void FixedStep(double /*dt*/) {}
    // Every frame, after the components' frame updates (tweens run here).
    virtual void Frame(double /*dt*/) {}
    // Every frame while the engine is suspended, instead of the steps and the frame: input, drawing
    // and work handed over from other threads go here; game time stands.
    virtual void SuspendedFrame(double /*realSeconds*/) {}
    // An object got a new parent.
    virtual void ObjectReparented(GameObject& /*object*/) {}
    // An object is about to be removed for good.
    virtual void ObjectRemoved(GameObject& /*object*/) {}
    // The scene was replaced; every non-surviving object is already gone.
    virtual void SceneLoaded() {}
};

} // namespace bb
