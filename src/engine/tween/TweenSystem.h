#pragma once
#include "engine/core/System.h"

#include <memory>
#include <vector>

namespace bb {

class Engine;
class TweenCore;

// Runs every tween and sequence once per frame, on the frame's delta time, after the components'
// frame updates. Tweens made during the update (in callbacks) take their first step next frame.
// Removed objects take their tweens with them (no callbacks); a scene load also ends the tweens
// linked to nothing.
class TweenSystem : public System {
public:
    explicit TweenSystem(Engine& engine) : engine_(engine) {}
    // The engine's tween system, added on first use.
    static TweenSystem& Of(Engine& engine);

    void Frame(double dt) override;
    void ObjectRemoved(GameObject& object) override;
    void SceneLoaded() override;

    // See Tween::KillTweensOf.
    int KillTweensOf(const GameObject* object, bool complete = false);
    // Top-level tweens and sequences still running.
    int ActiveCount() const;

    Engine& engine() const { return engine_; }
    // Factory side: starts running a new core.
    void Add(std::shared_ptr<TweenCore> core);

private:
    void Sweep();
    Engine& engine_;
    std::vector<std::shared_ptr<TweenCore>> active_; // creation order; ended entries swept after a frame
    bool updating_ = false;
};

} // namespace bb
