#pragma once
#include <glm/vec2.hpp>

namespace bb {

// One pointer (a mouse button or a finger) as the window reports it. Mouse and touch feed the same
// path. Position in window pixels, origin at the top-left corner, y growing downward.
struct PointerEvent {
    enum class Kind { Down, Drag, Up };
    Kind kind = Kind::Down;
    glm::vec2 position{0.0f};
    int pointerId = 0;
};

} // namespace bb
