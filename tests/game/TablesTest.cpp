/*
 * Checks that the game's JSON tables are read strictly and that a bad one is refused with a single
 * line naming the resource and the fault. The tests work at two levels: some hand text straight to
 * the TableReader functions, others edit a copy of the shipped assets and run
 * GameBoot::CheckTables over the whole folder. Both levels report through TableError, whose
 * message is compared by phrase or by its opening words. The shipped tables themselves must pass,
 * and must also keep some agreed properties that the format alone does not demand.
 */
#include "GameTestSupport.h"

#include "game/data/OnceData.h"
#include "game/data/TableError.h"
#include "game/data/TableReader.h"
#include "game/scenes/SceneConfig.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

using namespace testing_support;

namespace {

std::string Shipped(const std::string& table) {
    return ReadFile(kShippedAssets / "Brawlbox/Config" / (table + ".json"));
}

// Two valid rows with ascending thresholds, 0 and 20, which together make the shortest stage table
// the reader accepts. The fault cases below mostly change one field of the second row, so nothing
// else in the text can be the cause.
const char* kStage0 =
    R"({"name":"a","picture":"p0","number":0,"ainumber":"3-5","difficulty":0,"obstacle":-1,"buff":10})";
const char* kStage1 =
    R"({"name":"b","picture":"p1","number":20,"ainumber":"4-6","difficulty":1,"obstacle":0,"buff":9})";

// An array of n identical valid rows, so that the row count is the only thing that can be wrong
// with it.
std::string ShopRows(int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i)
        s += std::string(i ? "," : "") + R"({"ShopName":"s","Type":0,"Trophy":0,"StoreMoney":0})";
    return s + "]";
}

} // namespace

TEST(Tables, ShippedTablesPassTheStartUpCheck) {
    bb::Resources res(kShippedAssets);
    EXPECT_NO_THROW(GameBoot::CheckTables(res));
}

// What the designers promised of the shipped data, beyond the format.
TEST(Tables, ShippedTablesHaveTheAgreedShape) {
    const auto upgrades = TableReader::EnemyUpdates("EnemyUpdate", Shipped("EnemyUpdate"));
    EXPECT_GE(upgrades.size(), 15u);
    EXPECT_LE(upgrades.size(), 25u);
    int videoSteps = 0;
    // Writing i + 1 < size compares neighbours without running past the end. It also leaves the
    // last row out of the videoSteps count.
    for (size_t i = 0; i + 1 < upgrades.size(); ++i) {
        EXPECT_LT(upgrades[i].Number, upgrades[i + 1].Number) << "row " << i;
        EXPECT_LT(upgrades[i].Power, upgrades[i + 1].Power) << "row " << i;
        // Each price below 1 adds one, so a row where both are below 1 counts twice.
        videoSteps += (upgrades[i].Nmoney < 1) + (upgrades[i].Pmoney < 1);
    }
    EXPECT_GE(videoSteps, 2);

    const auto en = TableReader::StageDates("StageDate", Shipped("StageDate"));
    const auto zh = TableReader::StageDates("StageDate_zh", Shipped("StageDate_zh"));
    EXPECT_GE(en.size(), 10u);
    // The loop indexes both tables by the English size, so unequal sizes must stop the test here.
    ASSERT_EQ(en.size(), zh.size());
    // Both flags have to end up true: at least one stage has a negative obstacle value and at
    // least one does not.
    bool someWithout = false, someWith = false;
    for (size_t i = 0; i < en.size(); ++i) {
        SCOPED_TRACE(i);
        // Only the names are translated.
        EXPECT_NE(en[i].name, zh[i].name);
        EXPECT_EQ(en[i].picture, "stage_" + std::to_string(i));
        EXPECT_EQ(en[i].picture, zh[i].picture);
        EXPECT_EQ(en[i].number, zh[i].number);
        EXPECT_EQ(en[i].ainumber, zh[i].ainumber);
        EXPECT_EQ(en[i].difficulty, zh[i].difficulty);
        EXPECT_EQ(en[i].obstacle, zh[i].obstacle);
        EXPECT_EQ(en[i].buff, zh[i].buff);
        (en[i].obstacle < 0 ? someWithout : someWith) = true;
    }
    EXPECT_EQ(en[0].number, 0) << "a new player stands on the first stage";
    EXPECT_TRUE(someWithout && someWith);

    const auto shop = TableReader::ShopDates("ShopDate", Shipped("ShopDate"));
    EXPECT_EQ(shop[0].Trophy, 0);
    EXPECT_LT(shop[0].StoreMoney, 1) << "the first skin is free: the first-run record wears it";

    const auto names = TableReader::NameInfos("NameInfo", Shipped("NameInfo"));
    EXPECT_GE(names.size(), 60u);
    // A set drops duplicates, so matching sizes below mean that no name is repeated within a
    // language.
    std::set<std::string> chinese, english;
    for (const auto& n : names) {
        EXPECT_FALSE(n.chinese.empty());
        EXPECT_FALSE(n.english.empty());
        chinese.insert(n.chinese);
        english.insert(n.english);
    }
    EXPECT_EQ(chinese.size(), names.size());
    EXPECT_EQ(english.size(), names.size());
}

// Each case must throw a TableError whose message holds both the resource name and the fault
// phrase, without a line break. The valid inputs at the end show that the helpers' unedited text
// is accepted, so the refusals come from the edits.
TEST(Tables, FaultsAreOneLineNamingTheResourceAndTheFault) {
    using Reader = std::function<void(const std::string&)>;
    // The wrappers fix the resource name that the message must carry and drop the returned rows,
    // which lets readers with different row types share one signature.
    const Reader stages = [](const std::string& t) { TableReader::StageDates("Brawlbox/Config/StageDate", t); };
    const Reader upgrades = [](const std::string& t) { TableReader::EnemyUpdates("Brawlbox/Config/EnemyUpdate", t); };
    const Reader shop = [](const std::string& t) { TableReader::ShopDates("Brawlbox/Config/ShopDate", t); };
    const Reader names = [](const std::string& t) { TableReader::NameInfos("Brawlbox/Config/NameInfo", t); };
    // The row under test goes second, after a good row 0, so a fault in it is reported as row 1
    // and the ascending order has something to be compared with.
    auto two = [](const std::string& second) { return "[" + std::string(kStage0) + "," + second + "]"; };
    // Replaces the first match only, as in "4-6" to "6-4". The text to replace must occur in
    // kStage1: otherwise find gives npos and replace throws std::out_of_range.
    auto stage1 = [](const std::string& from, const std::string& to) {
        std::string s = kStage1;
        return s.replace(s.find(from), from.size(), to);
    };
    struct Case {
        const char* what;
        Reader read;
        std::string text;
        const char* resource;
        const char* fault;
    };
    // Several cases sit right beside a limit: 26 and 28 skins around the required 27, one stage
    // where two are needed, and a threshold equal to the one before it, since equal is not
    // ascending. The value 5000000000 is a whole number but lies above 2147483647, so it gets the
    // 32-bit message and not the one about type.
    const Case cases[] = {
        {"not JSON", stages, "[{\"name\": ", "StageDate", "not valid JSON"},
        {"empty text", stages, "", "StageDate", "not valid JSON"},
        {"object, not array", stages, kStage0, "StageDate", "not a JSON array"},
        {"row not an object", stages, "[" + std::string(kStage0) + ", 5]", "StageDate", "row 1 is not a JSON object"},
        {"one stage", stages, "[" + std::string(kStage0) + "]", "StageDate", "at least 2"},
        {"missing column", stages,
         two(R"({"name":"b","picture":"p","number":20,"ainumber":"1-2","difficulty":0,"obstacle":0})"), "StageDate",
         "row 1: column 'buff' is missing"},
        {"string for int", stages, two(stage1("\"number\":20", "\"number\":\"20\"")), "StageDate",
         "'number' must be a whole number"},
        {"fraction for int", stages, two(stage1("\"buff\":9", "\"buff\":9.5")), "StageDate",
         "'buff' must be a whole number"},
        {"beyond 32 bits", stages, two(stage1("\"number\":20", "\"number\":5000000000")), "StageDate", "32-bit"},
        {"number for string", stages, two(stage1("\"name\":\"b\"", "\"name\":7")), "StageDate",
         "'name' must be a string"},
        {"equal thresholds", stages, two(stage1("\"number\":20", "\"number\":0")), "StageDate",
         "thresholds must ascend"},
        {"falling thresholds", stages, two(stage1("\"number\":20", "\"number\":-4")), "StageDate",
         "thresholds must ascend"},
        {"range reversed", stages, two(stage1("4-6", "6-4")), "StageDate", "column 'ainumber' \"6-4\""},
        {"range not numbers", stages, two(stage1("4-6", "four-six")), "StageDate", "ainumber"},
        {"no upgrade rows", upgrades, "[]", "EnemyUpdate", "at least 1"},
        {"negative army", upgrades, R"([{"Grade":0,"Number":-1,"Nmoney":1,"Power":1,"Pmoney":1}])", "EnemyUpdate",
         "column 'Number' is -1"},
        {"power not a number", upgrades, R"([{"Grade":0,"Number":1,"Nmoney":1,"Power":"1","Pmoney":1}])", "EnemyUpdate",
         "'Power' must be a number"},
        {"26 skins", shop, ShopRows(26), "ShopDate", "needs exactly 27"},
        {"28 skins", shop, ShopRows(28), "ShopDate", "needs exactly 27"},
        {"no names", names, "[]", "NameInfo", "at least 1"},
        {"null name", names, R"([{"id":1,"chinese":null,"english":"x"}])", "NameInfo", "'chinese' must be a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.read(c.text);
            // Reached only when the reader returns normally. An exception of another type is not
            // caught here, so it fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const TableError& e) {
            const std::string line = e.what();
            EXPECT_NE(line.find(c.resource), std::string::npos) << line;
            EXPECT_NE(line.find(c.fault), std::string::npos) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
    }
    EXPECT_NO_THROW(stages(two(kStage1)));
    EXPECT_EQ(TableReader::ShopDates("ShopDate", ShopRows(27)).size(), 27u);
}

TEST(Tables, StageIndexesMustFitTheSceneTables) {
    // The limits 5 and 4 passed below are counts, so the highest valid difficulty is 4 and the
    // highest valid obstacle is 3.
    auto stages = TableReader::StageDates("S", "[" + std::string(kStage0) + "," + kStage1 + "]");
    EXPECT_NO_THROW(TableReader::CheckStageIndexes("S", stages, 5, 4));
    // Each pair breaks one index: difficulty one past the end, difficulty below zero, obstacle one
    // past the end. A negative difficulty is refused although a negative obstacle is allowed.
    const std::pair<int, int> bad[] = {{5, 0}, {-1, 0}, {0, 4}};
    for (auto [difficulty, obstacle] : bad) {
        // A fresh copy for each pair, so one bad value cannot hide the effect of the next.
        auto s = stages;
        s[1].difficulty = difficulty;
        s[1].obstacle = obstacle;
        EXPECT_THROW(TableReader::CheckStageIndexes("S", s, 5, 4), TableError) << difficulty << " " << obstacle;
    }
    stages[1].obstacle = -7; // any negative value means no obstacles
    EXPECT_NO_THROW(TableReader::CheckStageIndexes("S", stages, 5, 4));
}

// The parser takes digits, one dash and digits, with the first count no greater than the second;
// equal counts such as "3-3" pass. Signs, spaces, a missing half or a third number give nullopt,
// and so does 99999999999, which does not fit a 32-bit int.
TEST(Tables, ArmyRangeIsTwoCountsJoinedByADash) {
    const std::pair<const char*, std::optional<std::pair<int, int>>> cases[] = {
        {"3-3", std::pair{3, 3}}, {"3-5", std::pair{3, 5}}, {"10-12", std::pair{10, 12}},
        {"0-0", std::pair{0, 0}}, {"5-3", std::nullopt},    {"", std::nullopt},
        {"-", std::nullopt},      {"3-", std::nullopt},     {"-3", std::nullopt},
        {"+3-4", std::nullopt},   {"3--4", std::nullopt},   {"3-4-5", std::nullopt},
        {" 3-4", std::nullopt},   {"3", std::nullopt},      {"99999999999-1", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StageDate::ParseArmyRange(text), expected) << text;
}

TEST(Tables, StartUpCheckCoversBothLanguagesAndMissingFiles) {
    struct Case {
        const char* table;
        const char* text; // nullptr: remove the file
        // The message must begin with this text, so the resource name has to come first.
        const char* fault;
    };
    const Case cases[] = {
        {"StageDate", "{ broken", "Brawlbox/Config/StageDate: not valid JSON"},
        {"StageDate_zh", "[]", "Brawlbox/Config/StageDate_zh: has 0 rows"},
        {"NameInfo", nullptr, "Brawlbox/Config/NameInfo: missing resource"},
        {"EnemyUpdate", "[{}]", "Brawlbox/Config/EnemyUpdate: row 0: column 'Grade' is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Every case works on its own copy of the assets, which keeps one case's damage from
        // reaching the next.
        AssetsCopy assets;
        if (c.text) {
            assets.SetTable(c.table, c.text);
        } else {
            fs::remove(assets.Root() / "Brawlbox/Config" / (std::string(c.table) + ".json"));
        }
        bb::Resources res(assets.Root());
        try {
            GameBoot::CheckTables(res);
            ADD_FAILURE() << "accepted";
        } catch (const TableError& e) {
            // With a start position of 0, rfind can match only at the very beginning, so a result
            // of 0 means the message starts with the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(c.fault, 0), 0u) << e.what();
        }
    }

    // The last part alters the Chinese table alone, which shows that its indexes are checked too,
    // not just its format.
    AssetsCopy assets;
    std::string stages = Shipped("StageDate_zh");
    // The replaced text "difficulty": 0 is 15 characters long, counting its quotes and the space.
    // The new value equals the number of levels, one more than the highest valid index.
    stages.replace(stages.find("\"difficulty\": 0"), 15,
                   "\"difficulty\": " + std::to_string(SceneConfig::kDifficultyLevels));
    assets.SetTable("StageDate_zh", stages);
    bb::Resources res(assets.Root());
    EXPECT_THROW(GameBoot::CheckTables(res), TableError);
}

namespace {
// The shipped table at `relative` (under Brawlbox/, with .json) with `from` replaced by `to`, the
// first time it stands there.
struct Edit {
    const char* relative;
    const char* from;
    const char* to;
};

// An edit whose text is not found fails the test, so a case cannot quietly run against an unedited
// table after the shipped data changes. The assertion returns from this function only; the caller
// carries on.
void Apply(const AssetsCopy& assets, const Edit& e) {
    const fs::path file = assets.Root() / "Brawlbox" / e.relative;
    std::string text = ReadFile(file);
    const auto at = text.find(e.from);
    ASSERT_NE(at, std::string::npos) << e.relative << " has no " << e.from;
    text.replace(at, std::string(e.from).size(), e.to);
    WriteFile(file, text);
}

// Skins.json with only its first `keep` skins.
std::string FirstSkins(size_t keep) {
    auto doc = nlohmann::json::parse(ReadFile(kShippedAssets / "Brawlbox/Scene/Skins.json"));
    auto& skins = doc["skins"];
    // Erases from index keep to the end and leaves the document's other keys alone. A keep of 0
    // gives an empty list; it must not exceed the number of skins, or the iterator would pass the
    // end.
    skins.erase(skins.begin() + static_cast<std::ptrdiff_t>(keep), skins.end());
    return doc.dump();
}
} // namespace

// Every table the game reads is checked at start-up, Config and Scene alike; a value the game cannot
// play is refused there with one line naming the table, the row and the field.
TEST(Tables, StartUpCheckRefusesWhatTheGameCannotPlay) {
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        std::string skins; // non-empty: Skins.json's text
        const char* fault; // how the message starts
    };
    // Some faults lie between two tables. With DiffAI cut to two levels, that table is still well
    // formed, and the message names StageDate row 4, whose difficulty 2 no longer has a level.
    // Others are just past a bound: obstacle 4 with four layouts, whose indexes are 0 to 3, or an
    // army of up to 61 where 60 is the limit. An mObsNum of 2147483647 still fits a 32-bit int, so
    // the range check has to refuse it.
    const Case cases[] = {
        {"no skins", {}, FirstSkins(0), "Brawlbox/Scene/Skins: has 0 skins, needs exactly 27"},
        {"one skin", {}, FirstSkins(1), "Brawlbox/Scene/Skins: has 1 skins, needs exactly 27"},
        {"skins not a list", {}, R"({"accessories": {}, "skins": null})", "Brawlbox/Scene/Skins: "},
        {"difficulty past a short DiffAI",
         {{"Scene/DiffAI.json", "[85, 60, 40, 25, -97]", "[85, 55]"}},
         "",
         "Brawlbox/Config/StageDate: row 4: difficulty 2 is not one of the 2 AI levels"},
        {"DiffAI of the wrong type",
         {{"Scene/DiffAI.json", "[85, 60, 40, 25, -97]", "null"}},
         "",
         "Brawlbox/Scene/DiffAI: needs an array"},
        {"obstacle past the layouts",
         {{"Config/StageDate.json", "\"obstacle\": -1", "\"obstacle\": 4"}},
         "",
         "Brawlbox/Config/StageDate: row 0: obstacle 4 is past the 4 obstacle layouts"},
        {"huge army",
         {{"Config/StageDate.json", "\"3-5\"", "\"100000-100000\""}},
         "",
         "Brawlbox/Config/StageDate: row 0: column 'ainumber' \"100000-100000\" goes past 60"},
        {"army past the limit in Chinese",
         {{"Config/StageDate_zh.json", "\"20-24\"", "\"20-61\""}},
         "",
         "Brawlbox/Config/StageDate_zh: row 12: column 'ainumber'"},
        {"no time between pads",
         {{"Config/StageDate.json", "\"buff\": 15", "\"buff\": 0"}},
         "",
         "Brawlbox/Config/StageDate: row 0: column 'buff' is 0"},
        {"huge upgrade",
         {{"Config/EnemyUpdate.json", "\"Number\": 5", "\"Number\": 1000000"}},
         "",
         "Brawlbox/Config/EnemyUpdate: row 0: column 'Number' is 1000000"},
        {"many obstacles",
         {{"Scene/Obstacles.json", "\"mObsNum\": 4", "\"mObsNum\": 100000"}},
         "",
         "Brawlbox/Scene/Obstacles: row 0: mObsNum must be a whole number from 1 to 12"},
        {"obstacles at the 32-bit limit",
         {{"Scene/Obstacles.json", "\"mObsNum\": 4", "\"mObsNum\": 2147483647"}},
         "",
         "Brawlbox/Scene/Obstacles: row 0: mObsNum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetsCopy assets;
        for (const Edit& e : c.edits)
            Apply(assets, e);
        // An empty string leaves the shipped skins in place; otherwise the text replaces the whole
        // file.
        if (!c.skins.empty()) WriteFile(assets.Root() / "Brawlbox/Scene/Skins.json", c.skins);
        bb::Resources res(assets.Root());
        try {
            GameBoot::CheckTables(res);
            ADD_FAILURE() << "accepted";
        } catch (const TableError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(c.fault, 0), 0u) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
            // The JSON library puts "json.exception" in its own messages, so this makes sure the
            // line is worded by the game's check, even when a value has the wrong type, such as
            // null for the skins.
            EXPECT_EQ(what.find("json.exception"), std::string::npos) << what;
        }
    }
}
