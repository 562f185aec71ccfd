#pragma once
#include "engine/core/System.h"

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

    const std::vector<RenderComponent*>& Shown() const { return shown_; }

private:
    friend class RenderComponent;
    void Add(RenderComponent& component);
    void Remove(RenderComponent& component);

    std::vector<RenderComponent*> shown_; // by Sequence()
};

} // namespace bb
