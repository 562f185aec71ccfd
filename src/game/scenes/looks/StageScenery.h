#pragma once
#include <memory>

namespace bb {
class Engine;
class GameObject;
class Mesh;
} // namespace bb
struct StageTheme;

// What surrounds the board on a stage: the land in the stage's colour and its props at the sides
// and beyond the far end (fences and trees, buckets, logs, cacti, lanterns, crystals...). All of it
// is one merged mesh in vertex colours, so a stage costs one draw however many props it has.
class StageScenery {
public:
    // Under `parent` (the ground object, whose top face is the board at y = `top` above it), for a
    // board `halfWidth` by `halfLength`.
    static bb::GameObject* Build(bb::Engine& engine, bb::GameObject& parent, const StageTheme& theme, float top,
                                 float halfWidth, float halfLength);
    // The props alone (no land), in board coordinates with the board's surface at y = 0.
    static std::shared_ptr<bb::Mesh> Props(const StageTheme& theme, float halfWidth, float halfLength);
    // Props keep this far from the board's sides, so nothing hides the board's edge.
    static constexpr float kClearance = 0.8f;
    static constexpr float kLandWidth = 56.0f;
};
