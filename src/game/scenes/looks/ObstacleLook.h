#pragma once
#include "game/match/ObstacleKind.h"

#include <memory>

#include <glm/vec3.hpp>

namespace bb {
class GameObject;
class Material;
} // namespace bb

// The obstacles: a translucent glass pane in a pale frame with two glints, and a wooden crate
// with dark boards round its edges and a brace. They hang over the board, so each casts a soft
// shadow on it to show where it is.
class ObstacleLook {
public:
    // The body's material for the kind's shape (a pane is translucent); the glass fragments wear the
    // pane's.
    static std::shared_ptr<bb::Material> Material(const ObstacleKind& kind);
    // Adds the renderer (sub-mesh 0 in `body`, 1 in the trim) and the shadow to an obstacle of the
    // kind, whose collider is a box of the kind's size centred on it.
    static void Dress(bb::GameObject& root, const ObstacleKind& kind, const std::shared_ptr<bb::Material>& body);
};
