/*
 * Holds the running top-level cores and steps them in creation order. A core enters through Add,
 * is advanced by its elapsed time plus the frame's delta, and leaves in Sweep once it has ended or
 * been nested in a sequence. Callbacks can come back into this class during the walk, so entries
 * are only marked as ended there and the vector is shrunk after the loop.
 */
#include "engine/tween/TweenSystem.h"

#include "engine/core/Engine.h"
#include "engine/tween/TweenCore.h"

#include <algorithm>

namespace bb {

TweenSystem& TweenSystem::Of(Engine& engine) {
    if (auto* system = engine.GetSystem<TweenSystem>()) return *system;
    return engine.AddSystem<TweenSystem>(engine);
}

void TweenSystem::Add(std::shared_ptr<TweenCore> core) {
    active_.push_back(std::move(core));
}

void TweenSystem::Frame(double dt) {
    updating_ = true;
    // Only what existed before this frame's update; callbacks may append more.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<TweenCore> core = active_[i]; // kept alive through its own callbacks
        if (core->nested || !core->Running()) continue;
        // Tested before the step, so a driver is not applied to an object that has gone.
        if (!core->LinksAlive()) {
            core->Kill();
            continue;
        }
        core->Evaluate(core->elapsed + dt);
    }
    updating_ = false;
    Sweep();
}

void TweenSystem::Sweep() {
    std::erase_if(active_, [](const std::shared_ptr<TweenCore>& c) { return c->nested || !c->Running(); });
}

// Only marks and unlinks, which leaves the vector's size alone; the next Sweep drops the entries.
// Ended cores that have not been swept yet forget the object too.
void TweenSystem::ObjectRemoved(GameObject& object) {
    for (auto& core : active_) {
        if (!core->LinksTo(&object)) continue;
        core->Kill();
        core->ForgetLink(&object);
    }
}

void TweenSystem::SceneLoaded() {
    for (auto& core : active_)
        if (core->links.empty()) core->Kill();
    // During Frame a sweep would shift the entries under its index and fixed count, so Frame's own
    // sweep does it.
    if (!updating_) Sweep();
}

int TweenSystem::KillTweensOf(const GameObject* object, bool complete) {
    if (!object) return 0;
    int count = 0;
    // By index and on copies: completing one may start others.
    for (size_t i = 0; i < active_.size(); ++i) {
        std::shared_ptr<TweenCore> core = active_[i];
        if (core->nested || !core->Running() || !core->LinksTo(object)) continue;
        ++count;
        // Completing writes the target into the object, so a core with a dead link is killed
        // instead, yet still counted.
        if (complete && core->LinksAlive()) {
            core->Complete();
        } else {
            core->Kill();
        }
    }
    if (!updating_) Sweep();
    return count;
}

int TweenSystem::ActiveCount() const {
    return static_cast<int>(
        std::count_if(active_.begin(), active_.end(), [](const auto& c) { return !c->nested && c->Running(); }));
}

} // namespace bb
