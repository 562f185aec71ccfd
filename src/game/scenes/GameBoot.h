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

    // Every table the game reads, Config and Scene alike, in both languages: shape, types, ranges
    // and the stage columns that index the scene tables (difficulty into DiffAI, obstacle into
    // Obstacles), 27 skins. Throws TableError naming the table, the row and the field of the first
    // fault, before any scene exists.
    static void CheckTables(bb::Resources& resources);
    // The loading scene (build index 0) and the game scene (1).
    static void RegisterScenes(bb::Engine& engine, const SceneOptions& options);
    // CheckTables, RegisterScenes, then opens the loading scene.
    static void Start(bb::Engine& engine, const SceneOptions& options);
};
