#pragma once
#include "game/scenes/SceneOptions.h"

namespace bb {
class Engine;
class Resources;
} // namespace bb

// Start-up of the game on an engine whose resources and preferences are already set.
class GameBoot {
public:
    static constexpr const char* kPreferencesFile = "preferences.json";

    // Every balance table the game may read, in both languages, including the stage columns that
    // index scene tables. Throws TableError for the first fault, before any scene exists.
    static void CheckTables(bb::Resources& resources);
    // The loading scene (build index 0) and the game scene (1).
    static void RegisterScenes(bb::Engine& engine, const SceneOptions& options);
    // CheckTables, RegisterScenes, then opens the loading scene.
    static void Start(bb::Engine& engine, const SceneOptions& options);
};
