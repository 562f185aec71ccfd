#pragma once

namespace bb {
class Engine;
}
class GameManager;

// The soldiers' side of the game scene: the registry with the skin table, the board's ground, the
// centre wall, and the soldier, death-effect, accessory and score-text templates.
class BattleObjects {
public:
    // Ground half extents follow the controller's board constants. Call after the controller exists.
    static void Build(bb::Engine& engine, const GameManager& game);
};
