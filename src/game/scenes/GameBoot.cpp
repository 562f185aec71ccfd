#include "game/scenes/GameBoot.h"

#include "engine/core/Engine.h"
#include "game/data/OnceData.h"
#include "game/data/TableReader.h"
#include "game/scenes/BrawlboxScene.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/SceneConfig.h"

void GameBoot::CheckTables(bb::Resources& resources) {
    auto path = [](const char* table) { return OnceData::ConfigPath(table); };
    TableReader::EnemyUpdates(path("EnemyUpdate"), OnceData::ReadConfig(resources, "EnemyUpdate"));
    // Both languages: the flag may pick either, and a broken table must stop the start either way.
    for (const char* table : {"StageDate", "StageDate_zh"}) {
        const auto stages = TableReader::StageDates(path(table), OnceData::ReadConfig(resources, table));
        TableReader::CheckStageIndexes(path(table), stages, SceneConfig::kDifficultyLevels,
                                       SceneConfig::kObstacleLayouts);
    }
    TableReader::ShopDates(path("ShopDate"), OnceData::ReadConfig(resources, "ShopDate"));
    TableReader::NameInfos(path("NameInfo"), OnceData::ReadConfig(resources, "NameInfo"));
}

void GameBoot::RegisterScenes(bb::Engine& engine, const SceneOptions& options) {
    engine.scenes().Register(LoadingScene::kName,
                             [options](bb::Engine& e) { LoadingScene::Build(e, options.chinese.value_or(true)); });
    engine.scenes().Register(BrawlboxScene::kName, [options](bb::Engine& e) { BrawlboxScene::Build(e, options); });
}

void GameBoot::Start(bb::Engine& engine, const SceneOptions& options) {
    CheckTables(engine.resources());
    RegisterScenes(engine, options);
    engine.scenes().LoadScene(LoadingScene::kName);
}
