/*
 * Drives an engine through boot, the splash and the game scene, and checks what a scene load
 * leaves behind: the written record, the language of the stage names, the data store and a fresh
 * controller. The assertions read the data store and the controller through their Instance
 * accessors, so the game scene has to be loaded first. Two further tests cover equal seeds, which
 * must give equal set-ups, and a broken table, whose fault must surface as an exception.
 */
#include "GameTestSupport.h"

#include "game/data/OnceData.h"
#include "game/data/TableError.h"
#include "game/match/GameManager.h"
#include "game/screens/UIManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace testing_support;

TEST(SceneFlow, BootRunsTheSplashIntoTheStartScreenAndWritesTheRecord) {
    TempDir data;
    auto engine = Scenarios::NewEngine(kShippedAssets, data.path);
    // At 0.02 s a step, 2 s is 100 steps, so the bounds accept 101 to 109: the full splash plus a
    // few steps.
    const int steps = Scenarios::RunToStartScreen(*engine);
    EXPECT_GT(steps, 100) << "the splash waits just over 2 s of 0.02 s steps";
    EXPECT_LT(steps, 110);
    EXPECT_EQ(engine->scenes().ActiveName(), "BrawlboxScene");
    EXPECT_EQ(engine->scenes().ActiveIndex(), 1);
    const auto file = nlohmann::json::parse(ReadFile(data.path / GameBoot::kPreferencesFile));
    // The record is a JSON string held inside the JSON preferences file, hence the two parses: the
    // file first, then the text under its key.
    EXPECT_EQ(ReqData::FromJson(file.at("BrawlboxSave").get<std::string>()), OnceData::Instance()._SaveData);
    EXPECT_EQ(OnceData::Instance()._StageDates[0].name, "后院混战") << "Chinese is the scene's language";
}

TEST(SceneFlow, LanguageOptionOverridesTheScene) {
    auto engine = Scenarios::NewEngine(kShippedAssets, {});
    ASSERT_GT(Scenarios::RunToStartScreen(*engine, SceneOptions{false}), 0);
    EXPECT_FALSE(GameManager::Instance->isChinese);
    EXPECT_EQ(OnceData::Instance()._StageDates[0].name, "Backyard Brawl");
}

TEST(SceneFlow, ReloadAfterAMatchKeepsTheDataStoreAndStartsANewController) {
    auto engine = Scenarios::NewEngine(kShippedAssets, {});
    ASSERT_GT(Scenarios::RunToStartScreen(*engine), 0);
    OnceData& store = OnceData::Instance();
    Scenarios::EnterPairing();
    ASSERT_GT(GameManager::Instance->mHelp, 0) << "a new player's first match is a tutorial";
    // The test changes these values in memory only, so a reload that filled the store from the
    // record again would show up below.
    store._SaveData.mGold = 90;
    store.bIsSound = false;

    const int loads = engine->scenes().LoadCount();
    engine->scenes().ReloadActive();
    engine->StepHeadless();
    EXPECT_EQ(engine->scenes().LoadCount(), loads + 1);
    EXPECT_EQ(GameManager::Instance->mHelp, 0) << "a new controller, set up afresh";
    EXPECT_EQ(&OnceData::Instance(), &store);
    EXPECT_EQ(store._SaveData.mGold, 90) << "the record is not read again";
    EXPECT_FALSE(store.bIsSound);
    EXPECT_TRUE(Scenarios::AtStartScreen());
    EXPECT_EQ(engine->FindComponents<GameManager>().size(), 1u);
}

// The same seed gives the same match set-up; the record written is the same too.
TEST(SceneFlow, SameSeedSameSetUp) {
    // Every call builds its own engine, and the tuple holds copies, so the results outlive the
    // engine they came from.
    auto run = [](uint64_t seed) {
        auto engine = Scenarios::NewEngine(kShippedAssets, {}, seed);
        Scenarios::RunToStartScreen(*engine);
        GameManager::Instance->StartEnemy(true);
        Scenarios::EnterPairing();
        const GameManager& g = *GameManager::Instance;
        return std::tuple(g.P_Then.mNumber, g.P_Then.mEnemyID, g.ObstacObj->ActiveSelf(), g.mHelp,
                          engine->random().DrawCount(), engine->prefs().GetString("BrawlboxSave"));
    };
    EXPECT_EQ(run(7), run(7));
    // Two seeds may draw the same enemy by chance, so up to eight pairs are tried, 1 with 101
    // through 8 with 108, stopping at the first difference.
    bool differs = false;
    for (uint64_t seed = 1; seed <= 8 && !differs; ++seed)
        differs = std::get<1>(run(seed)) != std::get<1>(run(seed + 100));
    EXPECT_TRUE(differs) << "the seed reaches the draws";
}

// Start-up checks the tables before any scene; should a table still fail inside the scene load,
// the fault reaches the caller of the step (and so main) instead of ending the process.
TEST(SceneFlow, TableFaultDuringTheSceneLoadReachesTheCaller) {
    AssetsCopy assets;
    assets.SetTable("NameInfo", "{}");
    auto engine = Scenarios::NewEngine(assets.Root(), {});
    // Registering the scenes without GameBoot::Start skips the start-up check, which would refuse
    // the table before the scene load could meet it.
    GameBoot::RegisterScenes(*engine, {});
    try {
        engine->scenes().LoadScene("BrawlboxScene");
        FAIL() << "expected a TableError";
    } catch (const TableError& e) {
        EXPECT_EQ(e.Resource(), "Brawlbox/Config/NameInfo");
    }
    EXPECT_THROW(GameBoot::Start(*engine, {}), TableError);
}
