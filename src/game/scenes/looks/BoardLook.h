#pragma once
#include <glm/vec3.hpp>

namespace bb {
class Engine;
class GameObject;
} // namespace bb
class GameManager;
struct StageTheme;

// The board and the wall as the player sees them. The scene builder keeps the colliders and
// gameplay objects; these add only what is drawn, as children of those objects.
class BoardLook {
public:
    // Under the ground object (a box of `size` centred on it, top face the board surface): the
    // board's sides, the lawn in mowing stripes faintly tinted by the camp owning each half, chalk
    // lines (border, lanes, end-zone lines, centre), the end zones in camp colours, and the grass
    // around the board
    // in the stage's theme.
    // The stage (and so its theme) is known once the scene is complete: the look is built then.
    static void DressGround(bb::Engine& engine, bb::GameObject& ground, const glm::vec3& size, const GameManager& game);
    // The same on a given theme, the end zones from `endZoneStart` to the board's ends.
    static void DressGroundAs(bb::Engine& engine, bb::GameObject& ground, const glm::vec3& size, float endZoneStart,
                              const StageTheme& theme);
    // Under the wall object (feet at its origin, `size` its collider): a brick wall with a stone
    // cap and end posts, one merged mesh.
    static void DressWall(bb::Engine& engine, bb::GameObject& wall, const glm::vec3& size);
    // Under the start screen's display stand (a box of `size` centred on it).
    static void DressStand(bb::Engine& engine, bb::GameObject& stand, const glm::vec3& size);
};
