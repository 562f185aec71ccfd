#pragma once
#include "engine/core/Contact.h"

#include <cstdint>

namespace bb {

class Engine;
class GameObject;
class Transform;

// Behaviour attached to a scene object. Hooks, in the order the engine calls them:
//  OnCreate        once per object life (a pooled copy gets it once, not per spawn), after the
//                  template or scene that made it is fully built
//  OnShow          each time the component becomes active and enabled (object shown, spawned)
//  OnFirstActive   once, before the first step or frame in which the component is active
//  OnFixedStep     every 0.02 s fixed step while active, in creation order
//  OnFrame         every frame while active
//  OnHide          each time it stops being active and enabled (hidden, released, destroyed)
//  OnDestroyed     once, when the object is really removed (end of the step)
// Contact and trigger hooks run after the physics step, only while the object is active and not
// ended earlier in the step.
class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    inline Transform& transform() const; // defined in GameObject.h
    Engine& engine() const { return *engine_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an active object that is not ending.
    bool IsActiveAndEnabled() const;
    uint64_t Sequence() const { return sequence_; }

    virtual void OnCreate() {}
    virtual void OnShow() {}
    virtual void OnFirstActive() {}
    // The empty defaults note that the class does not override them, and the engine stops
    // calling them for this component: the loops then walk only components that do something.
    // So an override never calls Component::OnFixedStep or Component::OnFrame.
    virtual void OnFixedStep();
    virtual void OnFrame();
    virtual void OnHide() {}
    virtual void OnDestroyed() {}

    virtual void OnContactBegin(const Contact&) {}
    // Sent every step for every touching pair, so only to objects that have a component whose
    // HearsContactContinue() is true: a component that overrides OnContactContinue says so there.
    virtual void OnContactContinue(const Contact&) {}
    virtual bool HearsContactContinue() const { return false; }
    virtual void OnContactEnd(const Contact&) {}
    virtual void OnTriggerEnter(const Contact&) {}
    virtual void OnTriggerLeave(const Contact&) {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* object_ = nullptr;
    Engine* engine_ = nullptr;
    uint64_t sequence_ = 0;
    bool enabled_ = true;
    bool created_ = false; // OnCreate has run
    bool started_ = false; // OnFirstActive has run
    // OnShow ran more recently than OnHide. Every change of what IsActiveAndEnabled() reads (enabled,
    // an active flag or a parent up the chain) refreshes it, so outside those refreshes it equals
    // IsActiveAndEnabled() for a created component that is not destroyed: the step loops read it
    // instead of walking up the parents.
    bool shown_ = false;
    bool destroyed_ = false;
    // In the engine's list of shown components for the fixed step / the frame (or waiting to join).
    bool listedFixed_ = false;
    bool listedFrame_ = false;
    // The empty OnFixedStep / OnFrame ran: the class does not override it.
    bool noFixedStep_ = false;
    bool noFrame_ = false;
};

} // namespace bb
