#pragma once

namespace bb {
class Engine;
}
class GameManager;
class UIManager;
class UiKit;

// Fills the game scene's screen layer: makes the switcher's object the screen canvas, lays out the
// five panels, registers the coin and about templates, and adds the tutorial aid.
class ScreenLayouts {
public:
    static constexpr int kSortingOrder = 10;
    // Ads cover everything, the screens included.
    static constexpr int kAdSortingOrder = 100;

    static void Build(bb::Engine& engine, GameManager& game, UIManager& menus);
    // The UI system of the engine, added when missing (tests and the simulator build scenes on a bare
    // engine; the window sets its size).
    static void EnsureUi(bb::Engine& engine);

private:
    static void BuildAdOverlay(const UiKit& kit, GameManager& game);
};
