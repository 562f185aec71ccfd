#pragma once
#include "game/scenes/SceneOptions.h"

namespace bb {
class Engine;
}

// The game scene: match controller, board, towers, cameras and the screen layer.
class BrawlboxScene {
public:
    static constexpr const char* kName = "BrawlboxScene";
    static constexpr const char* kDiceTemplate = "DicePlayer";
    static constexpr const char* kScoreTextTemplate = "EffectScore";
    static constexpr const char* kSoldierTemplate = "Enemy";

    static void Build(bb::Engine& engine, const SceneOptions& options);
};
