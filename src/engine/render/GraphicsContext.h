#pragma once
#include <glm/vec2.hpp>

namespace bb {

// A GL context the renderer draws with, made by the platform layer (the window). The renderer
// keeps a shared handle and asks Alive() before it touches GL, so tearing the window down before
// the renderer never calls into a dead context.
class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;
    virtual bool Alive() const = 0;
    // Makes the context current on this thread; false when it is gone.
    virtual bool MakeCurrent() = 0;
    // Size of the default framebuffer in pixels.
    virtual glm::ivec2 DrawableSize() const = 0;
};

} // namespace bb
