#pragma once
#include "game/match/DicePlayer.h"

namespace bb {
class Engine;
class GameObject;
} // namespace bb
class GameManager;
class Tower;

// The scene data of the dice loop: the die and its line, marker and payoff effect; pads; obstacles
// and glass fragments; the towers' look; the pad spawner, the opponent AI and the touch surface.
// Tunable values (the AI difficulty table, the obstacle layouts) are read from assets.
class DiceLoopScene {
public:
    static constexpr const char* kLineTemplate = "DiceLine";
    static constexpr const char* kMarkerTemplate = "DiceEnd";
    static constexpr const char* kDiceEffectTemplate = "DiceEffect";
    static constexpr const char* kPadTemplate = "DJ";
    static constexpr const char* kPadEffectTemplate = "DJEffect";
    static constexpr const char* kFragmentTemplate = "EffectFarg";

    // Edge of the die's cube; its face markers sit half of it from the centre.
    static constexpr float kDieSize = 2 * DicePlayer::kRestHeight;
    // The obstacle root: over the board's centre, high enough for soldiers (0.62 tall) to walk
    // beneath the panes and blocks, and low enough to meet the dice where they come down, which both
    // camps do mostly in the player's half. Higher, the opponent's longer arcs meet them more often
    // than the player's throws: 4.6 times at 2.2, 2.2 times at 1.65, 1.1 times at 1.35.
    static constexpr float kObstacleHeight = 1.3f;

    // Registers the die (under `diceTemplate`), line, marker, effect, pad, obstacle and fragment
    // templates.
    static void RegisterTemplates(bb::Engine& engine, const char* diceTemplate);
    // Adds the dice loop to a game scene whose controller, towers and obstacle root exist: the
    // obstacle spawner and layout table, the pad spawner, the opponent AI with its difficulty table,
    // the touch surface and the towers' animation, cool-down image and body.
    static void Build(bb::Engine& engine, GameManager& game);
    // The towers' look and animation; also used by fixtures that build their own towers.
    static void DressTower(bb::Engine& engine, Tower& tower);
};
