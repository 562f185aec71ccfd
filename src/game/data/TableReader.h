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
    static constexpr int kShopRows = 27; // one per ArrShopEnemy entry (and per soldier skin)
    // A camp's soldiers at the start of a match (a stage army's upper end, an upgrade's Number):
    // pads multiply them during the match, and the frame budget is measured with 200 soldiers on
    // the board, so a camp starts with at most 60.
    static constexpr int kMaxArmy = 60;
    // Seconds between two pads (a stage's buff): at least one step of game play between pads, at
    // most two minutes, longer than any match lasts.
    static constexpr int kMinPadInterval = 1;
    static constexpr int kMaxPadInterval = 120;

    static std::vector<EnemyUpdate> EnemyUpdates(const std::string& resource, std::string_view text);
    // At least two rows (the ladder always shows a next stage), `number` strictly ascending,
    // `ainumber` a valid a-b range up to kMaxArmy, `buff` within the pad intervals.
    static std::vector<StageDate> StageDates(const std::string& resource, std::string_view text);
    static std::vector<ShopDate> ShopDates(const std::string& resource, std::string_view text);
    static std::vector<NameInfo> NameInfos(const std::string& resource, std::string_view text);

    // A JSON parser's message on one line, without its "[json.exception...]" prefix: how a table
    // fault quotes the parser.
    static std::string ParserMessage(std::string message);

    // Stage columns that index the scene's AI difficulty and obstacle layout tables.
    static void CheckStageIndexes(const std::string& resource, const std::vector<StageDate>& stages,
                                  int difficultyLevels, int obstacleLayouts);
};
