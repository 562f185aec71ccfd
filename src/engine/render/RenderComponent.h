#pragma once
#include "engine/core/Component.h"

#include <cstddef>

namespace bb {

class RenderSet;

// Base of the components the renderer draws. While shown (active and enabled) each is listed in
// the engine's RenderSet, and its kind tells the renderer what it is without a cast.
class RenderComponent : public Component {
public:
    enum class Kind { Mesh, Line, Text, Particles, BlobShadow, Camera, Light };
    Kind RenderKind() const { return kind_; }

    ~RenderComponent() override;
    // A subclass that overrides these calls them too.
    void OnShow() override;
    void OnHide() override;

protected:
    explicit RenderComponent(Kind kind) : kind_(kind) {}

private:
    friend class RenderSet;
    Kind kind_;
    RenderSet* set_ = nullptr; // listed there
    size_t setIndex_ = 0;      // at this place
};

} // namespace bb
