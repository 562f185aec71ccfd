#pragma once

namespace bb {
class Engine;
}
class GameManager;
class UIManager;

// Fills the game scene's screen layer: makes the switcher's object the screen canvas, lays out the
// five panels, registers the coin and about templates, and adds the tutorial aid.
class ScreenLayouts {
public:
    static constexpr int kSortingOrder = 10;

    static void Build(bb::Engine& engine, GameManager& game, UIManager& menus);
    // The UI system of the engine, added when missing (tests and the simulator build scenes on a bare
    // engine; the window sets its size).
    static void EnsureUi(bb::Engine& engine);
};
