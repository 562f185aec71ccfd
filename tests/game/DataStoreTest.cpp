/*
 * Checks how the data store turns the preference text under BrawlboxSave into its live record and
 * back, and how it loads its tables. The usual path is to put a text into an engine's preferences,
 * take OnceData::Instance(), call Init and compare _SaveData, the stored text and the captured
 * warnings. Instance follows the engine made last, so a test that needs another start builds
 * another engine and asks again. A text has to be in place before the first Init, because a
 * repeated Init does not read it.
 */
#include "GameTestSupport.h"

#include "game/data/OnceData.h"
#include "game/data/TableError.h"
#include "game/match/GameManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace testing_support;

namespace {

// An engine on the shipped tables whose preferences live in a temp folder.
struct StoreFixture : ::testing::Test {
    // Declared before the engine on purpose: the engine's initialiser reads data.path, and members
    // are destroyed in reverse order, so the engine is gone before its folder is.
    TempDir data;
    std::unique_ptr<bb::Engine> engine = Scenarios::NewEngine(kShippedAssets, data.path);
    fs::path PrefsFile() const { return data.path / GameBoot::kPreferencesFile; }
    // The raw text rather than a parsed record, so that tests can also see key order, array length
    // and number values.
    std::string Stored() const { return engine->prefs().GetString("BrawlboxSave"); }
};

// Uses ordered_json because the plain json type sorts its keys by name, which would hide the order
// in which they were written.
std::vector<std::string> KeysInOrder(const std::string& text) {
    std::vector<std::string> keys;
    const auto doc = nlohmann::ordered_json::parse(text);
    for (const auto& [k, v] : doc.items())
        keys.push_back(k);
    return keys;
}

// Differs from a default ReqData in two places, the name and the first shop entry. Tests rely on
// that gap to tell a first start from a record whose fields were merely missing.
ReqData FirstRunRecord() {
    ReqData r;
    r.myPlayerName = "Player";
    r.ArrShopEnemy[0] = 3;
    return r;
}

} // namespace

TEST_F(StoreFixture, FirstStartWritesTheFirstRunRecordOnce) {
    // Other services keep their own keys in the same store; count the writes of the record.
    int recordWrites = 0;
    std::string lastSeen;
    engine->prefs().faultHook = [&](std::string_view) {
        const std::string now = engine->prefs().GetString("BrawlboxSave");
        // Counts changes of the text, not calls of the hook: a call caused by another service's
        // key finds the same text and adds nothing.
        if (now != lastSeen) ++recordWrites;
        lastSeen = now;
    };
    OnceData& store = OnceData::Instance();
    store.Init();
    EXPECT_EQ(recordWrites, 1);
    EXPECT_EQ(store._SaveData, FirstRunRecord());
    EXPECT_TRUE(store.bIsSound);
    EXPECT_TRUE(store.bIsVibrator);
    EXPECT_EQ(KeysInOrder(Stored()), (std::vector<std::string>{"mGold", "mTrophy", "myPlayerName", "ArrShopEnemy",
                                                               "myStarNumLv", "myStarPowerLv", "Level", "mPowerWave"}));
    const auto j = nlohmann::json::parse(Stored());
    EXPECT_EQ(j["ArrShopEnemy"].size(), 27u);
    EXPECT_EQ(j["ArrShopEnemy"][0], 3);
    EXPECT_EQ(j["myPlayerName"], "Player");

    // What a later start reads back is what was written.
    auto second = Scenarios::NewEngine(kShippedAssets, data.path);
    // The second engine has a store of its own, so equal contents can only have come through the
    // preferences in the shared folder.
    OnceData& again = OnceData::Instance();
    EXPECT_NE(&again, &store);
    again.Init();
    EXPECT_EQ(again._SaveData, FirstRunRecord());
}

TEST_F(StoreFixture, FreshRecordSerialisesNullNameAndZeros) {
    const auto j = nlohmann::json::parse(ReqData{}.ToJson());
    EXPECT_TRUE(j["myPlayerName"].is_null());
    EXPECT_EQ(j["ArrShopEnemy"], nlohmann::json(std::vector<int>(27, 0)));
    // FromJson returns an optional. An empty one never equals a ReqData, so this also fails if the
    // text is refused.
    EXPECT_EQ(ReqData::FromJson(ReqData{}.ToJson()), ReqData{});
}

TEST_F(StoreFixture, MissingAndUnknownKeysKeepFreshValues) {
    // Valid JSON with four known keys, one unknown key and the rest left out. The gaps are filled
    // from a fresh ReqData, not from the first-run record: the name stays without a value and the
    // first shop entry stays 0 instead of 3.
    engine->prefs().SetString("BrawlboxSave",
                              R"({"mGold": 120, "mTrophy": 33, "Level": 4, "Extra": [1, 2], "myStarNumLv": 2})");
    LogCapture log(*engine);
    OnceData& store = OnceData::Instance();
    store.Init();
    const ReqData& r = store._SaveData;
    EXPECT_EQ(r.mGold, 120);
    EXPECT_EQ(r.mTrophy, 33);
    EXPECT_EQ(r.Level, 4);
    EXPECT_EQ(r.myStarNumLv, 2);
    EXPECT_EQ(r.mPowerWave, 0);
    EXPECT_FALSE(r.myPlayerName.has_value());
    EXPECT_EQ(r.ArrShopEnemy, ReqData{}.ArrShopEnemy);
    EXPECT_TRUE(log.warnings.empty()) << "missing keys are normal, not a fault";
    EXPECT_FALSE(engine->prefs().HasKey(store.BackupKey()));
}

TEST_F(StoreFixture, SaveRoundsTrophiesHalfToEvenAndClampsAtZero) {
    OnceData& store = OnceData::Instance();
    store.Init();
    struct Case {
        double trophy;
        int gold;
        double storedTrophy;
        int storedGold;
    };
    // 12.5 lies between 12 and 13 and goes to the even 12, while 13.5 goes to 14; 1e9 + 0.5
    // likewise falls back to 1e9. Values below zero become 0 for both fields. NaN and infinity are
    // stored as 0, since JSON has no number for them. 1e15 + 1 is already whole and has to pass
    // through unchanged.
    const Case cases[] = {
        {12.5, 10, 12, 10},
        {13.5, 10, 14, 10},
        {0.4, 10, 0, 10},
        {-3, 10, 0, 10},
        {2.6, 0, 3, 0},
        {-0.4, -5, 0, 0},
        {7.0, -1, 7, 0},
        {1e9 + 0.5, 1, 1e9, 1},
        {1e15 + 1, 1, 1e15 + 1, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1, 0, 1},
        {std::numeric_limits<double>::infinity(), 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "trophy " << c.trophy << " gold " << c.gold);
        // Both fields are set again on each pass because Save writes the rounded and clamped
        // values back into the live record.
        store._SaveData.mTrophy = c.trophy;
        store._SaveData.mGold = c.gold;
        store.Save();
        const auto j = nlohmann::json::parse(Stored());
        EXPECT_EQ(j["mTrophy"].get<double>(), c.storedTrophy);
        EXPECT_EQ(j["mGold"].get<int>(), c.storedGold);
        EXPECT_EQ(store._SaveData.mTrophy, c.storedTrophy) << "the live record is normalised too";
        // Needed beside the comparison above, because -0.0 == 0.0 holds. The case -0.4 is the one
        // that could round to a negative zero.
        EXPECT_FALSE(std::signbit(store._SaveData.mTrophy)) << "no negative zero in the save";
    }
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    // 2.4999 and 2.5001 sit on both sides of a tie, so they go to the nearer number, 2 and 3; an
    // exact 2.5 goes to the even 2. Ties below zero follow the same rule: -2.5 gives -2 and -3.5
    // gives -4.
    const std::pair<double, double> cases[] = {{2.5, 2}, {3.5, 4},    {-2.5, -2},  {-3.5, -4}, {0.5, 0},
                                               {1.5, 2}, {2.4999, 2}, {2.5001, 3}, {-0.6, -1}, {8, 8}};
    for (auto [in, out] : cases)
        EXPECT_EQ(OnceData::RoundHalfEven(in), out) << in;
}

TEST_F(StoreFixture, SecondInitChangesNothing) {
    OnceData& store = OnceData::Instance();
    store.Init();
    store.bIsSound = false;
    store.bIsVibrator = false;
    // A shortened table shows a reload: if the second Init read the tables again, the dropped row
    // would be back.
    store._StageDates.pop_back();
    const size_t stages = store._StageDates.size();
    store._SaveData.mGold = 77; // unsaved change
    // The stored gold now differs from the live 77, so a second Init that read the record would
    // leave 5.
    engine->prefs().SetString("BrawlboxSave", R"({"mGold": 5})");
    store.Init();
    EXPECT_FALSE(store.bIsSound);
    EXPECT_FALSE(store.bIsVibrator);
    EXPECT_EQ(store._StageDates.size(), stages);
    EXPECT_EQ(store._SaveData.mGold, 77);
}

TEST_F(StoreFixture, LanguageFlagPicksTheStageTable) {
    AssetsCopy assets;
    // Different in every column, so a mix of the two tables would show.
    assets.SetTable(
        "StageDate",
        R"([{"name":"Yard","picture":"en_0","number":0,"ainumber":"1-2","difficulty":0,"obstacle":-1,"buff":5},
                                      {"name":"Hill","picture":"en_1","number":10,"ainumber":"2-3","difficulty":1,"obstacle":0,"buff":6}])");
    assets.SetTable(
        "StageDate_zh",
        R"([{"name":"院子","picture":"zh_0","number":0,"ainumber":"4-5","difficulty":2,"obstacle":1,"buff":7},
                                         {"name":"山丘","picture":"zh_1","number":30,"ainumber":"5-6","difficulty":3,"obstacle":2,"buff":8},
                                         {"name":"城堡","picture":"zh_2","number":60,"ainumber":"6-7","difficulty":4,"obstacle":3,"buff":9}])");
    for (bool chinese : {true, false}) {
        SCOPED_TRACE(chinese ? "zh" : "en");
        auto e = Scenarios::NewEngine(assets.Root(), {});
        {
            // The flag is assigned after AddComponent returns but before the scope closes, and it
            // must be set before the stage table is chosen. This test makes no Init call of its
            // own: creating a GameManager initialises the store.
            bb::Engine::BuildScope scope(*e);
            e->CreateObject("GameManager")->AddComponent<GameManager>().isChinese = chinese;
        }
        const auto& stages = OnceData::Instance()._StageDates;
        // An ASSERT, because row 1 is indexed below and a shorter table would be read out of
        // range. The differing lengths, 3 and 2, also tell the two tables apart.
        ASSERT_EQ(stages.size(), chinese ? 3u : 2u);
        EXPECT_EQ(stages[1].name, chinese ? "山丘" : "Hill");
        EXPECT_EQ(stages[1].picture, chinese ? "zh_1" : "en_1");
        EXPECT_EQ(stages[1].number, chinese ? 30 : 10);
        EXPECT_EQ(stages[1].ainumber, chinese ? "5-6" : "2-3");
        EXPECT_EQ(stages[1].difficulty, chinese ? 3 : 1);
        EXPECT_EQ(stages[1].obstacle, chinese ? 2 : 0);
        EXPECT_EQ(stages[1].buff, chinese ? 8 : 6);
    }
}

TEST_F(StoreFixture, InstanceFindsOrCreatesOneStoreThatSurvivesLoads) {
    engine->scenes().Register("A", [](bb::Engine& e) { e.CreateObject("board"); });
    engine->scenes().LoadScene("A");
    OnceData& store = OnceData::Instance();
    EXPECT_EQ(&OnceData::Instance(), &store);
    EXPECT_EQ(store.gameObject().Name(), "OnceData");
    EXPECT_TRUE(store.gameObject().SurvivesLoad());
    // Initialised before the reload so that isInit can serve as a mark: a new store put in place
    // of the old one would come back without it.
    store.Init();
    engine->scenes().ReloadActive();
    EXPECT_EQ(&OnceData::Instance(), &store);
    EXPECT_TRUE(store.isInit);
    EXPECT_EQ(engine->FindComponents<OnceData>().size(), 1u);
}

TEST_F(StoreFixture, InstanceUsesAStoreOrAnObjectAlreadyInTheScene) {
    bb::GameObject* placed = engine->CreateObject("Services");
    auto& inScene = placed->AddComponent<OnceData>();
    EXPECT_EQ(&OnceData::Instance(), &inScene);
    // The first store has to go before the second half, or Instance would find it again instead of
    // looking for the named object. No frame is stepped in between, so the lookup must already
    // pass over it.
    engine->Destroy(placed);

    bb::GameObject* named = engine->CreateObject("OnceData");
    OnceData& store = OnceData::Instance();
    EXPECT_EQ(&store.gameObject(), named) << "the object of that name gets the store";
    EXPECT_TRUE(named->SurvivesLoad());
}

// A save text that is not a JSON object would stop every later start: it is kept aside and the
// game starts over with the first-run record.
TEST_F(StoreFixture, UnreadableSaveTextIsKeptAndReplacedByTheFirstRunRecord) {
    // The first two do not parse at all. The array, the quoted text and the number are valid JSON
    // but not objects, and they are treated the same way.
    const std::string cases[] = {"{\"mGold\": 12", "not json", "[1, 2, 3]", "\"text\"", "42", ""};
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        // A new engine without a preferences folder for each text. With shared preferences the
        // second text would be kept under a numbered key, not under the plain one checked below.
        auto e = Scenarios::NewEngine(kShippedAssets, {});
        LogCapture log(*e);
        e->prefs().SetString("BrawlboxSave", text);
        OnceData& store = OnceData::Instance();
        store.Init();
        EXPECT_EQ(e->prefs().GetString("BrawlboxSave.unreadable"), text);
        EXPECT_EQ(store._SaveData, FirstRunRecord());
        EXPECT_EQ(ReqData::FromJson(e->prefs().GetString("BrawlboxSave")), FirstRunRecord())
            << "written as on a first start";
        EXPECT_EQ(log.warnings.size(), 1u);
    }
}

TEST_F(StoreFixture, UnusableFieldReadsAsMissingAndTheTextIsKept) {
    struct Case {
        const char* field;
        const char* value;
    };
    // 3000000000 is beyond a 32-bit int, whose maximum is 2147483647, and 12.5 is refused as gold,
    // not rounded. The long arrays differ only in their last entry: 4, -1 and 1.5 are each
    // refused, and one bad entry drops the whole array.
    const Case cases[] = {
        {"mGold", "\"lots\""},
        {"mGold", "12.5"},
        {"mGold", "3000000000"},
        {"mTrophy", "\"12\""},
        {"myPlayerName", "5"},
        {"ArrShopEnemy", "[3, 0, 0]"},
        {"ArrShopEnemy", "[3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,4]"},
        {"ArrShopEnemy", "[3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,-1]"},
        {"ArrShopEnemy", "[3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1.5]"},
        {"ArrShopEnemy", "\"3,0\""},
        {"myStarNumLv", "true"},
        {"myStarNumLv", "20"}, // one past the last upgrade row
        {"myStarPowerLv", "-1"},
        {"Level", "null"},
        {"mPowerWave", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        nlohmann::ordered_json good = nlohmann::ordered_json::parse(FirstRunRecord().ToJson());
        // The numbers are moved away from their fresh values, so a load that dropped more than the
        // one broken field would show in the comparison.
        good["mGold"] = 250;
        good["mTrophy"] = 41.0;
        good["ArrShopEnemy"][0] = 2;
        good["ArrShopEnemy"][4] = 3;
        good["myStarNumLv"] = 3;
        good["myStarPowerLv"] = 2;
        good["Level"] = 6;
        good["mPowerWave"] = 1;
        // Taken before the bad value goes in, so it holds what the untouched fields must still
        // read as.
        const ReqData expectedGood = *ReqData::FromJson(good.dump());
        // The text stays a valid JSON object. Only the one field is unusable, so the rest of the
        // record must survive.
        good[c.field] = nlohmann::ordered_json::parse(c.value);
        const std::string text = good.dump();

        auto e = Scenarios::NewEngine(kShippedAssets, {});
        LogCapture log(*e);
        e->prefs().SetString("BrawlboxSave", text);
        OnceData& store = OnceData::Instance();
        store.Init();
        ReqData expected = expectedGood;
        const ReqData fresh;
        // Just the broken field falls back, and to its fresh value. With a bad ArrShopEnemy the
        // first entry is expected as 0, neither the 2 set above nor the first-run 3.
        if (std::string(c.field) == "mGold") expected.mGold = fresh.mGold;
        if (std::string(c.field) == "mTrophy") expected.mTrophy = fresh.mTrophy;
        if (std::string(c.field) == "myPlayerName") expected.myPlayerName = fresh.myPlayerName;
        if (std::string(c.field) == "ArrShopEnemy") expected.ArrShopEnemy = fresh.ArrShopEnemy;
        if (std::string(c.field) == "myStarNumLv") expected.myStarNumLv = fresh.myStarNumLv;
        if (std::string(c.field) == "myStarPowerLv") expected.myStarPowerLv = fresh.myStarPowerLv;
        if (std::string(c.field) == "Level") expected.Level = fresh.Level;
        if (std::string(c.field) == "mPowerWave") expected.mPowerWave = fresh.mPowerWave;
        EXPECT_EQ(store._SaveData, expected);
        EXPECT_EQ(e->prefs().GetString("BrawlboxSave.unreadable"), text);
        ASSERT_EQ(log.warnings.size(), 1u);
        EXPECT_NE(log.warnings[0].find(c.field), std::string::npos) << log.warnings[0];
    }
}

TEST_F(StoreFixture, GarbagePreferenceFileIsBackedUpAndTheGameStartsFresh) {
    WriteFile(PrefsFile(), "\x01\x02garbage{{{");
    // The fixture's own engine was built before the file was written, so this second one is the
    // engine that meets the garbage.
    auto e = Scenarios::NewEngine(kShippedAssets, data.path);
    ASSERT_TRUE(e->prefs().Backup().has_value());
    EXPECT_EQ(ReadFile(*e->prefs().Backup()), "\x01\x02garbage{{{");
    OnceData& store = OnceData::Instance();
    store.Init();
    EXPECT_EQ(store._SaveData, FirstRunRecord());
    // Parsed twice because the file is a JSON object whose BrawlboxSave value is itself a string
    // of JSON. Reading the file shows that Init's record reached the disk.
    EXPECT_EQ(ReqData::FromJson(nlohmann::json::parse(ReadFile(PrefsFile()))["BrawlboxSave"].get<std::string>()),
              FirstRunRecord());
}

TEST_F(StoreFixture, BrokenTableStopsInitWithOneLineNamingIt) {
    AssetsCopy assets;
    assets.SetTable("ShopDate", "[]");
    auto e = Scenarios::NewEngine(assets.Root(), {});
    OnceData& store = OnceData::Instance();
    try {
        store.Init();
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below cannot swallow it.
        FAIL() << "expected a TableError";
    } catch (const TableError& err) {
        // The resource is named by its path under the assets root without the extension, whereas
        // SetTable takes the bare table name.
        EXPECT_EQ(err.Resource(), "Brawlbox/Config/ShopDate");
        EXPECT_NE(std::string(err.what()).find("27"), std::string::npos) << err.what();
    }
    EXPECT_FALSE(store.isInit) << "a store without its tables is not initialised";
}

// Each start that finds an unusable record keeps it under a key of its own: a later fault never
// overwrites the text an earlier one kept, and past nine the ninth slot takes the newest.
TEST(StoreKeeping, UnusableRecordsAreKeptUnderNumberedKeys) {
    TempDir data;
    std::vector<std::string> texts;
    // Start 1 fills the plain key and starts 2 to 8 fill .2 to .8. Starts 9, 10 and 11 all land in
    // .9, where the last one stays. Each text carries its start number, so a wrong slot or an
    // overwritten one shows.
    for (int start = 1; start <= 11; ++start) {
        auto engine = Scenarios::NewEngine(kShippedAssets, data.path);
        // Alternately text that does not parse and a record with an unusable field.
        const std::string text = start % 2 ? "{\"mGold\": " + std::to_string(start)
                                           : R"({"mGold": "lots", "Level": )" + std::to_string(start) + "}";
        engine->prefs().SetString("BrawlboxSave", text);
        texts.push_back(text);
        OnceData::Instance().Init();
    }
    // One more engine on the same folder, with no Init, so the checks read just what the eleven
    // starts left on disk.
    auto engine = Scenarios::NewEngine(kShippedAssets, data.path);
    const auto& prefs = engine->prefs();
    const std::string key = "BrawlboxSave.unreadable";
    EXPECT_EQ(prefs.GetString(key), texts[0]);
    for (int n = 2; n <= 8; ++n)
        EXPECT_EQ(prefs.GetString(key + "." + std::to_string(n)), texts[n - 1]) << n;
    EXPECT_EQ(prefs.GetString(key + ".9"), texts.back());
    EXPECT_FALSE(prefs.HasKey(key + ".10"));
}
