/*
 * Builds a seeded engine and drives it to fixed points of the game. A caller makes the engine
 * first, then boots it with RunToStartScreen, which steps until AtStartScreen holds, and only then
 * calls EnterPairing. The screen checks read the game's static instances, not the engine passed
 * in.
 */
#include "harness/Scenarios.h"

#include "engine/core/Engine.h"
#include "game/match/GameManager.h"
#include "game/scenes/BrawlboxScene.h"
#include "game/scenes/GameBoot.h"
#include "game/screens/UIManager.h"

#include <stdexcept>

std::unique_ptr<bb::Engine> Scenarios::NewEngine(const std::filesystem::path& assets,
                                                 const std::filesystem::path& dataDir, uint64_t seed) {
    auto engine = std::make_unique<bb::Engine>(seed);
    engine->resources().SetRoot(assets);
    if (!dataDir.empty()) engine->prefs().Open(dataDir / GameBoot::kPreferencesFile, &engine->log());
    return engine;
}

std::unique_ptr<bb::Engine> Scenarios::NewSimulationEngine(const std::filesystem::path& assets,
                                                           const std::filesystem::path& dataDir, uint64_t seed,
                                                           const std::map<std::string, std::string>& save,
                                                           std::map<std::string, std::string>& startSave) {
    std::unique_ptr<bb::Engine> engine = NewEngine(assets, dataDir, seed);
    engine->SetViewed(false);
    // The given record goes in only when no folder was named, so it never overwrites progress
    // loaded from disk.
    if (dataDir.empty())
        for (const auto& [key, value] : save)
            engine->prefs().SetString(key, value);
    // Copied before the game boots, so these are the values it will start from, whichever source
    // they came from.
    for (const auto& [key, value] : engine->prefs().Values())
        startSave[key] = value;
    return engine;
}

bool Scenarios::AtStartScreen() {
    const GameManager* game = GameManager::Instance;
    const UIManager* menus = UIManager::Instance;
    // The board camera may be missing, but if present it must be off.
    return game && menus && menus->mMenuIndex == UIManager::EnumMenu::Start && game->isPause && game->cameraUI &&
           game->cameraUI->ActiveSelf() && !(game->cameraGame && game->cameraGame->ActiveSelf());
}

int Scenarios::RunToStartScreen(bb::Engine& engine, const SceneOptions& options, int maxSteps) {
    GameBoot::Start(engine, options);
    // Checked after each step, so the smallest success is 1; a maxSteps of 0 boots the game and
    // returns -1.
    for (int steps = 1; steps <= maxSteps; ++steps) {
        engine.StepHeadless();
        if (engine.scenes().ActiveName() == BrawlboxScene::kName && AtStartScreen()) return steps;
    }
    return -1;
}

void Scenarios::EnterPairing() {
    if (!UIManager::Instance) throw std::logic_error("no menu switcher: the game scene is not loaded");
    UIManager::Instance->SetMenuIndex(UIManager::EnumMenu::Ready);
}
