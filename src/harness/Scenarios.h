#pragma once
#include "game/scenes/SceneOptions.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace bb {
class Engine;
}

// Deterministic set-ups shared by tests, benchmarks and the simulator, so they all exercise the
// same start of the game.
class Scenarios {
public:
    // A fresh engine on `assets`, preferences in `dataDir` (kept in memory when empty).
    static std::unique_ptr<bb::Engine> NewEngine(const std::filesystem::path& assets,
                                                 const std::filesystem::path& dataDir, uint64_t seed = 1);
    // A simulator's engine: nothing is drawn (figures need no poses), and without a data folder the
    // preferences start from `save`. `startSave` receives the record the run starts from.
    static std::unique_ptr<bb::Engine> NewSimulationEngine(const std::filesystem::path& assets,
                                                           const std::filesystem::path& dataDir, uint64_t seed,
                                                           const std::map<std::string, std::string>& save,
                                                           std::map<std::string, std::string>& startSave);
    // The game scene is up, the start screen shown, the menu camera on and the match paused.
    static bool AtStartScreen();
    // Boots the game and steps headless until AtStartScreen. Returns the fixed steps taken, or -1
    // when it did not get there within maxSteps.
    static int RunToStartScreen(bb::Engine& engine, const SceneOptions& options = {}, int maxSteps = 1000);
    // From the start screen into the pairing screen: armies placed, board camera on, still paused.
    static void EnterPairing();
};
