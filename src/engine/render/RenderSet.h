#pragma once
#include "engine/core/System.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bb {

class Engine;
class RenderComponent;

// The render components that are shown (active and enabled), in creation order: each registers
// itself when shown and leaves when hidden or gone, as bodies and colliders do with the physics
// world, so the renderer reads this list instead of walking the hierarchy and casting every
// component of every object each frame. Kept in headless runs too (nothing reads it there).
class RenderSet : public System {
public:
    RenderSet() = default;
    ~RenderSet() override;
    RenderSet(const RenderSet&) = delete;
    RenderSet& operator=(const RenderSet&) = delete;

    // The engine's set; added to the engine on first use.
    static RenderSet& Get(Engine& engine);

    const std::vector<RenderComponent*>& Shown() const {
        Tidy();
        return shown_;
    }

private:
    friend class RenderComponent;
    // Joining appends and leaving leaves a hole, both in constant time (a battle shows and hides
    // dozens of soldiers' parts per step); the list is put back in order when read, or when holes
    // make up half of it.
    void Add(RenderComponent& component);
    void Remove(RenderComponent& component);
    void Tidy() const;

    mutable std::vector<RenderComponent*> shown_; // by Sequence() when tidy; null where one left
    mutable size_t holes_ = 0;
    mutable bool sorted_ = true;
    mutable uint64_t lastSequence_ = 0; // of the newest entry
};

} // namespace bb
