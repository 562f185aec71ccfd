// The start-screen line-up and the two starting armies, in the real game scene.
#include "engine/core/Engine.h"
#include "game/data/OnceData.h"
#include "game/match/EffectScore.h"
#include "game/match/GameManager.h"
#include "game/scenes/BrawlboxScene.h"
#include "game/screens/UIGameStart.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"
#include "harness/Scenarios.h"
#include "sdk/analytics/AnalyticsSdk.h"

#include <gtest/gtest.h>

namespace {

struct Armies : ::testing::Test {
    std::unique_ptr<bb::Engine> engine = Scenarios::NewEngine(BRAWLBOX_ASSETS_DIR, {}, 5);

    void SetUp() override { ASSERT_GT(Scenarios::RunToStartScreen(*engine), 0); }

    GameManager& Game() { return *GameManager::Instance; }
    std::vector<Enemy*>& Mine() { return EnemyManager::Instance->MyEnemyList; }
    std::vector<Enemy*>& Theirs() { return EnemyManager::Instance->ThenEnemyList; }
    glm::vec3 Offset(const Enemy* e) { return e->transform().Position() - Game().starLandTrans->Position(); }
    void LineUp(int number, bool big = false) {
        Game().P_My.mNumber = number;
        Game().Ad_BigEnemy = big;
        Game().StartEnemy(true);
    }
    void OpponentsAlways(int n) {
        for (auto& stage : OnceData::Instance()._StageDates)
            stage.ainumber = std::to_string(n) + "-" + std::to_string(n);
    }
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what, int i) {
    EXPECT_LT(glm::distance(a, b), 0.02f) << what << " " << i << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

} // namespace

TEST_F(Armies, TheLineUpStandsInRowsOfSevenFacingTheMenuCamera) {
    LineUp(8);
    ASSERT_EQ(Mine().size(), 8u);
    for (int i = 0; i < 7; ++i)
        ExpectNear(Offset(Mine()[i]), glm::vec3(i - 3.0f, 1, -4), "row 0", i);
    ExpectNear(Offset(Mine()[7]), glm::vec3(-2.5f, 1, -3), "alone in row 1", 7);
    for (Enemy* e : Mine()) {
        EXPECT_TRUE(e->isInGameUI);
        EXPECT_LT(e->transform().Forward().z, -0.99f) << "turned (0, 180, 0)";
        EXPECT_FLOAT_EQ(e->transform().LocalScale().x, 1.2f);
    }
}

TEST_F(Armies, ABigLineUpIsSpacedOnePointTwoApart) {
    LineUp(9, true);
    ASSERT_EQ(Mine().size(), 9u);
    ExpectNear(Offset(Mine()[1]), glm::vec3(1.2f * -2.0f, 1, -4), "row 0", 1);
    ExpectNear(Offset(Mine()[8]), glm::vec3(1.2f * -1.5f, 1, 1.2f - 4), "row 1", 8);
    for (Enemy* e : Mine())
        EXPECT_FLOAT_EQ(e->transform().LocalScale().x, 1.75f);
}

TEST_F(Armies, ARebuildReplacesTheLineUpQuietly) {
    LineUp(12);
    const std::vector<Enemy*> first = Mine();
    LineUp(5);
    EXPECT_EQ(Mine().size(), 5u);
    for (Enemy* e : first)
        if (std::find(Mine().begin(), Mine().end(), e) == Mine().end()) {
            EXPECT_TRUE(e->gameObject().InPool());
        }
    EXPECT_TRUE(engine->FindComponents<EffectScore>().empty()) << "no text for a quiet removal";
    LineUp(0);
    EXPECT_TRUE(Mine().empty());
}

TEST_F(Armies, TheMatchMovesTheLineUpOntoTheBoardAndSpawnsTheOpponentsAtTheirEnd) {
    LineUp(8);
    OpponentsAlways(3);
    Game().P_Then.mPower = 0.4f;
    Scenarios::EnterPairing();
    ASSERT_EQ(Mine().size(), 8u) << "the line-up is the player's army";
    for (int i = 0; i < 7; ++i)
        ExpectNear(Mine()[i]->transform().Position(), glm::vec3(i - 3.0f, 0, -9), "row 0", i);
    ExpectNear(Mine()[7]->transform().Position(), glm::vec3(-2.5f, 0, -8), "row 1", 7);
    for (Enemy* e : Mine()) {
        EXPECT_FALSE(e->isInGameUI);
        EXPECT_GT(e->transform().Forward().z, 0.99f) << "turned to the wall";
    }
    ASSERT_EQ(Theirs().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Enemy* e = Theirs()[i];
        ExpectNear(e->transform().Position(), glm::vec3(i - 3.0f, 0, 9), "opponent", i);
        EXPECT_FALSE(e->isBig);
        EXPECT_FLOAT_EQ(e->mPower, -0.4f);
        EXPECT_LT(e->transform().Forward().z, -0.99f);
    }
}

TEST_F(Armies, ABigLineUpKeepsItsSpacingOnTheBoard) {
    LineUp(8, true);
    OpponentsAlways(1);
    Scenarios::EnterPairing();
    ExpectNear(Mine()[7]->transform().Position(), glm::vec3(1.2f * -2.5f, 0, -7.8f), "row 1", 7);
    EXPECT_FALSE(Theirs()[0]->isBig) << "the opponent never gets the big factor";
}

TEST_F(Armies, TheMatchSetUpReportsBothLevelBeginnings) {
    OnceData::Instance()._SaveData.Level = 4;
    Scenarios::EnterPairing();
    auto* sdk = engine->GetSystem<bb::sdk::AnalyticsSdk>();
    ASSERT_NE(sdk, nullptr);
    std::vector<std::string> begun;
    for (const auto& r : sdk->Records())
        if (r.value("op", "") == "mission_begin") begun.push_back(r.value("mission_id", ""));
    const std::string stage = "TrophyLevel" + std::to_string(UIGameStart::Instance->GetTrophyLv());
    EXPECT_EQ(begun, (std::vector<std::string>{"Level4", stage}));
}
