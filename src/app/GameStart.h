#pragma once
#include <filesystem>
#include <optional>

namespace bb {
class Engine;
}

// The start-up a run of the game and a replay of one share, on an engine whose preferences are set:
// the tables checked, the scenes registered and the loading scene opened, the sound (or none) and
// the vibrator in a window.
class GameStart {
public:
    static void Boot(bb::Engine& engine, const std::filesystem::path& assets, std::optional<bool> chinese, bool mute,
                     bool windowed);
};
