#pragma once

// Sizes of the scene-side tables that the stage table indexes. The AI difficulty table and the
// obstacle layout table are built with exactly these many rows; start-up refuses a stage table
// that points past them.
struct SceneConfig {
    static constexpr int kDifficultyLevels = 5;
    static constexpr int kObstacleLayouts = 4;
};
