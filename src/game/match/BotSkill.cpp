/*
 * Holds the fixed list of bot presets and finds them by exact, case-sensitive name.
 */
#include "game/match/BotSkill.h"

const std::vector<BotSkill>& BotSkill::Presets() {
    // Values are matched by position to the fields of BotSkill, so reordering those fields changes
    // what these numbers mean.
    static const std::vector<BotSkill> presets = {
        {"novice", 1.0f, 2.5f, 2.5f, 6.0f, 0.0f},
        {"casual", 0.5f, 1.3f, 1.2f, 4.0f, 0.3f},
        {"expert", 0.2f, 0.5f, 0.4f, 0.0f, 0.8f},
    };
    return presets;
}

std::optional<BotSkill> BotSkill::Named(std::string_view name) {
    for (const BotSkill& s : Presets())
        if (s.name == name) return s;
    return std::nullopt;
}

const BotSkill& BotSkill::Default() {
    // Index 1 is "casual"; reordering the presets changes the default.
    return Presets()[1];
}
