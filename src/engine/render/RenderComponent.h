#pragma once
#include "engine/core/Component.h"

namespace bb {

// Base of the components the renderer collects while it walks the active hierarchy, so one cast
// per component tells it what it found.
class RenderComponent : public Component {
public:
    enum class Kind { Mesh, Line, Text, Particles, BlobShadow, Camera, Light };
    Kind RenderKind() const { return kind_; }

protected:
    explicit RenderComponent(Kind kind) : kind_(kind) {}

private:
    Kind kind_;
};

} // namespace bb
