#include "GameTestSupport.h"

#include "game/data/OnceData.h"
#include "game/data/TableError.h"
#include "game/data/TableReader.h"
#include "game/scenes/SceneConfig.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace testing_support;

namespace {

std::string Shipped(const std::string& table) {
    return ReadFile(kShippedAssets / "Brawlbox/Config" / (table + ".json"));
}

const char* kStage0 =
    R"({"name":"a","picture":"p0","number":0,"ainumber":"3-5","difficulty":0,"obstacle":-1,"buff":10})";
const char* kStage1 =
    R"({"name":"b","picture":"p1","number":20,"ainumber":"4-6","difficulty":1,"obstacle":0,"buff":9})";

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
    for (size_t i = 0; i + 1 < upgrades.size(); ++i) {
        EXPECT_LT(upgrades[i].Number, upgrades[i + 1].Number) << "row " << i;
        EXPECT_LT(upgrades[i].Power, upgrades[i + 1].Power) << "row " << i;
        videoSteps += (upgrades[i].Nmoney < 1) + (upgrades[i].Pmoney < 1);
    }
    EXPECT_GE(videoSteps, 2);

    const auto en = TableReader::StageDates("StageDate", Shipped("StageDate"));
    const auto zh = TableReader::StageDates("StageDate_zh", Shipped("StageDate_zh"));
    EXPECT_GE(en.size(), 10u);
    ASSERT_EQ(en.size(), zh.size());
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

TEST(Tables, FaultsAreOneLineNamingTheResourceAndTheFault) {
    using Reader = std::function<void(const std::string&)>;
    const Reader stages = [](const std::string& t) { TableReader::StageDates("Brawlbox/Config/StageDate", t); };
    const Reader upgrades = [](const std::string& t) { TableReader::EnemyUpdates("Brawlbox/Config/EnemyUpdate", t); };
    const Reader shop = [](const std::string& t) { TableReader::ShopDates("Brawlbox/Config/ShopDate", t); };
    const Reader names = [](const std::string& t) { TableReader::NameInfos("Brawlbox/Config/NameInfo", t); };
    auto two = [](const std::string& second) { return "[" + std::string(kStage0) + "," + second + "]"; };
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
        {"range reversed", stages, two(stage1("4-6", "6-4")), "StageDate", "ainumber \"6-4\""},
        {"range not numbers", stages, two(stage1("4-6", "four-six")), "StageDate", "ainumber"},
        {"no upgrade rows", upgrades, "[]", "EnemyUpdate", "at least 1"},
        {"negative army", upgrades, R"([{"Grade":0,"Number":-1,"Nmoney":1,"Power":1,"Pmoney":1}])", "EnemyUpdate",
         "Number -1"},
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
    auto stages = TableReader::StageDates("S", "[" + std::string(kStage0) + "," + kStage1 + "]");
    EXPECT_NO_THROW(TableReader::CheckStageIndexes("S", stages, 5, 4));
    const std::pair<int, int> bad[] = {{5, 0}, {-1, 0}, {0, 4}};
    for (auto [difficulty, obstacle] : bad) {
        auto s = stages;
        s[1].difficulty = difficulty;
        s[1].obstacle = obstacle;
        EXPECT_THROW(TableReader::CheckStageIndexes("S", s, 5, 4), TableError) << difficulty << " " << obstacle;
    }
    stages[1].obstacle = -7; // any negative value means no obstacles
    EXPECT_NO_THROW(TableReader::CheckStageIndexes("S", stages, 5, 4));
}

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
            EXPECT_EQ(std::string(e.what()).rfind(c.fault, 0), 0u) << e.what();
        }
    }

    AssetsCopy assets;
    std::string stages = Shipped("StageDate_zh");
    stages.replace(stages.find("\"difficulty\": 0"), 15,
                   "\"difficulty\": " + std::to_string(SceneConfig::kDifficultyLevels));
    assets.SetTable("StageDate_zh", stages);
    bb::Resources res(assets.Root());
    EXPECT_THROW(GameBoot::CheckTables(res), TableError);
}
