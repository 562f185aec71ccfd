#pragma once
#include <optional>

// What the command line may change in the scenes it builds.
struct SceneOptions {
    std::optional<bool> chinese; // overrides the scene's language flag (Chinese by default)
};
