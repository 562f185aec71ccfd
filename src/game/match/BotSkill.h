#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How well the player bot plays: a model of a kind of player, for simulation and balance. A test and
// simulation tool like the bot itself, not a game feature.
struct BotSkill {
    std::string name;
    // Seconds between a die coming into the hand and the finger going down.
    float reactionMin = 0.3f;
    float reactionMax = 1.0f;
    // Half-width of the square scatter around the aim, world units.
    float aimError = 1.0f;
    // Fewest seconds from one release to the next finger down: how fast the player keeps throwing.
    float cadence = 0.0f;
    // Chance that a throw goes for a pad when one lies in the player's reach.
    float padChance = 0.0f;

    // The presets: a new player (slow, scattered, never minds the pads), a casual one and a
    // skilled one (quick, accurate, takes the pads).
    static const std::vector<BotSkill>& Presets();
    // The preset of that name ("novice", "casual" or "expert"), or nothing.
    static std::optional<BotSkill> Named(std::string_view name);
    // The preset the bot plays when none is asked for.
    static const BotSkill& Default();
};
