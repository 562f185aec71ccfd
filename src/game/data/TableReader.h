#pragma once
#include "game/data/EnemyUpdate.h"
#include "game/data/NameInfo.h"
#include "game/data/ShopDate.h"
#include "game/data/StageDate.h"

#include <string>
#include <string_view>
#include <vector>

// Parses the balance tables (a JSON array of row objects, keys = column names, unknown keys
// ignored) and checks what the game indexes without checks later. Any fault throws TableError
// naming `resource` and the first fault found.
class TableReader {
public:
    static constexpr int kShopRows = 27; // one per ArrShopEnemy entry

    static std::vector<EnemyUpdate> EnemyUpdates(const std::string& resource, std::string_view text);
    // At least two rows (the ladder always shows a next stage), `number` strictly ascending,
    // `ainumber` a valid a-b range.
    static std::vector<StageDate> StageDates(const std::string& resource, std::string_view text);
    static std::vector<ShopDate> ShopDates(const std::string& resource, std::string_view text);
    static std::vector<NameInfo> NameInfos(const std::string& resource, std::string_view text);

    // Stage columns that index the scene's AI difficulty and obstacle layout tables.
    static void CheckStageIndexes(const std::string& resource, const std::vector<StageDate>& stages,
                                  int difficultyLevels, int obstacleLayouts);
};
