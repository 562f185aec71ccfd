#include "game/scenes/GameBoot.h"

#include "engine/core/Engine.h"
#include "game/data/OnceData.h"
#include "game/data/TableError.h"
#include "game/data/TableReader.h"
#include "game/match/ObstacSprit.h"
#include "game/scenes/BrawlboxScene.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/SkinTable.h"
#include "game/units/RobotPlayer.h"

#include <exception>
#include <nlohmann/json.hpp>

namespace {

// A scene table's reader throws its own errors (naming the file and the row); at start-up they are
// table faults like any other. The message already starts with the table's path.
template <class Read> auto SceneTable(const std::string& path, Read read) {
    try {
        return read();
    } catch (const TableError&) {
        throw;
    } catch (const std::exception& e) {
        std::string message = TableReader::ParserMessage(e.what());
        if (message.rfind(path, 0) == 0) {
            message.erase(0, path.size());
            if (message.rfind(": ", 0) == 0)
                message.erase(0, 2);
            else if (message.rfind(" ", 0) == 0)
                message.erase(0, 1);
        }
        throw TableError(path, message);
    }
}

} // namespace

void GameBoot::CheckTables(bb::Resources& resources) {
    auto path = [](const char* table) { return OnceData::ConfigPath(table); };
    TableReader::EnemyUpdates(path("EnemyUpdate"), OnceData::ReadConfig(resources, "EnemyUpdate"));
    // The scene tables the stage columns index, read as the match reads them.
    const auto levels = SceneTable(RobotPlayer::kDiffAIPath, [&] { return RobotPlayer::LoadDiffAIList(resources); });
    const auto layouts = SceneTable(ObstacSprit::kPath, [&] { return ObstacSprit::Load(resources); });
    // Both languages: the flag may pick either, and a broken table must stop the start either way.
    for (const char* table : {"StageDate", "StageDate_zh"}) {
        const auto stages = TableReader::StageDates(path(table), OnceData::ReadConfig(resources, table));
        TableReader::CheckStageIndexes(path(table), stages, static_cast<int>(levels.size()),
                                       static_cast<int>(layouts.size()));
    }
    // The skins, built once on an engine of their own (their accessories become templates there):
    // one per shop row and record entry.
    const size_t skins = SceneTable(SkinTable::kPath, [&] {
        bb::Engine scratch;
        scratch.resources().SetRoot(resources.Root());
        return SkinTable::Load(scratch).size();
    });
    if (skins != static_cast<size_t>(TableReader::kShopRows))
        throw TableError(SkinTable::kPath, "has " + std::to_string(skins) + " skins, needs exactly " +
                                               std::to_string(TableReader::kShopRows) + " (one per shop row)");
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
