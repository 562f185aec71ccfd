#pragma once
#include <array>
#include <memory>

#include <glm/vec3.hpp>

namespace bb {
class Engine;
class GameObject;
class Material;
class Mesh;
} // namespace bb

// The die and what goes with it: a rounded cube with white pips (sub-mesh 0 takes the camp's
// material, 1 the pips), the landing marker as a ring in the camp's colour, the payoff burst and
// the display die of the start screen.
class DiceLook {
public:
    // Outward normal of the face showing n pips, at index n - 1: the face markers of the die
    // template stand on these, so the pips and the number read agree. Opposite faces add up to 7.
    static constexpr std::array<glm::vec3, 6> kFaceNormals{
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}};

    static std::shared_ptr<bb::Mesh> DieMesh(float size);
    static std::shared_ptr<bb::Material> PipMaterial();

    // The landing marker, named `name`: its first child is a flat canvas whose first child is the
    // ring image the die colours.
    static bb::GameObject* Marker(bb::Engine& engine, const char* name);
    // Adds the payoff effect's bursts to `root` (the die scales the effect up when it plays it).
    static void DressPayoffEffect(bb::GameObject& root);
    // Puts a die on the start screen's display object, slowly turning (the match controller gives
    // it the player's material).
    static void DressMenuDie(bb::Engine& engine, bb::GameObject& menuDie, float size);
};
