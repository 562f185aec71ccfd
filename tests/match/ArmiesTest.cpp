// The start-screen line-up and the two starting armies, in the real game scene.
#include "engine/core/Engine.h"
#include "game/data/OnceData.h"
#include "game/match/EffectScore.h"
#include "game/match/GameManager.h"
#include "game/match/LineUpStand.h"
#include "game/scenes/BrawlboxScene.h"
#include "game/screens/UIGameStart.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"
#include "harness/Scenarios.h"
#include "sdk/analytics/AnalyticsSdk.h"

#include <gtest/gtest.h>

namespace {

// Starts every test at the start screen of a fresh engine, with the same seed of 5. The helpers
// reach the game through its singletons, so they are usable once SetUp has run.
struct Armies : ::testing::Test {
    std::unique_ptr<bb::Engine> engine = Scenarios::NewEngine(BRAWLBOX_ASSETS_DIR, {}, 5);

    void SetUp() override { ASSERT_GT(Scenarios::RunToStartScreen(*engine), 0); }

    GameManager& Game() { return *GameManager::Instance; }
    std::vector<Enemy*>& Mine() { return EnemyManager::Instance->MyEnemyList; }
    std::vector<Enemy*>& Theirs() { return EnemyManager::Instance->ThenEnemyList; }
    // Measured from the stand's origin, so expectations don't depend on where the stand lies in
    // the scene.
    glm::vec3 Offset(const Enemy* e) { return e->transform().Position() - Game().starLandTrans->Position(); }
    // The number and the big flag must be set before StartEnemy, which builds the line-up from
    // them.
    void LineUp(int number, bool big = false) {
        Game().P_My.mNumber = number;
        Game().Ad_BigEnemy = big;
        Game().StartEnemy(true);
    }
    // Stages give the opponents' number as a range such as "2-5". Equal ends, as in "3-3", leave
    // nothing to chance, and writing it to every stage makes it hold whichever one the match
    // picks.
    void OpponentsAlways(int n) {
        for (auto& stage : OnceData::Instance()._StageDates)
            stage.ainumber = std::to_string(n) + "-" + std::to_string(n);
    }
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what, int i) {
    EXPECT_LT(glm::distance(a, b), 0.02f) << what << " " << i << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

} // namespace

TEST_F(Armies, TheLineUpStandsOnTheTiersOfTheStandFacingTheMenuCamera) {
    struct Case {
        int number;
        bool big;
        int rows;
        float scale;
    };
    // The row count depends on size as well as number: 30 soldiers take four tiers at the normal
    // scale of 1.2 but five at the big scale of 1.75.
    const Case cases[] = {{5, false, 1, 1.2f}, {8, false, 2, 1.2f}, {30, false, 4, 1.2f},
                          {5, true, 1, 1.75f}, {9, true, 2, 1.75f}, {30, true, 5, 1.75f}};
    for (const auto& c : cases) {
        LineUp(c.number, c.big);
        ASSERT_EQ(static_cast<int>(Mine().size()), c.number);
        EXPECT_EQ(LineUpStand::Rows(c.number, c.big), c.rows) << c.number;
        int onTier[LineUpStand::kTiers] = {};
        for (int i = 0; i < c.number; ++i) {
            const Enemy* e = Mine()[i];
            const glm::vec3 at = Offset(e);
            ExpectNear(at, LineUpStand::Offset(i, c.number, c.big), "display place", i);
            // Finds the tier by depth. If no depth matches, the search stops at the last tier; the
            // display place checked above already pins the position itself.
            int tier = 0;
            while (tier < LineUpStand::kTiers - 1 && std::fabs(at.z - LineUpStand::TierZ(tier)) > 0.01f)
                ++tier;
            EXPECT_NEAR(at.y, LineUpStand::TierTop(tier), 0.01f) << "on its tier's top, " << i;
            ++onTier[tier];
            EXPECT_TRUE(e->isInGameUI);
            EXPECT_LT(e->transform().Forward().z, -0.99f) << "turned (0, 180, 0)";
            EXPECT_FLOAT_EQ(e->transform().LocalScale().x, c.scale);
        }
        // Tiers must fill from the first without gaps: 8 soldiers need two rows, so tiers 0 and 1
        // hold someone and the others stay empty.
        for (int t = 0; t < LineUpStand::kTiers; ++t)
            EXPECT_EQ(onTier[t] > 0, t < c.rows) << c.number << " tier " << t;
        // Apart on each tier: shoulder to shoulder at most, never one inside another.
        for (int i = 1; i < c.number; ++i) {
            // Neighbours in the list that share a depth stand on one tier and must go up in x. The
            // least gap grows with the scale: 0.36 for normal soldiers, 0.525 for big ones.
            const glm::vec3 a = Offset(Mine()[i - 1]), b = Offset(Mine()[i]);
            if (std::fabs(a.z - b.z) < 0.01f) {
                EXPECT_GT(b.x - a.x, 0.3f * c.scale) << c.number << " at " << i;
            }
        }
    }
}

TEST_F(Armies, TheMenuCameraStepsBackForALargerLineUp) {
    LineUp(5);
    const glm::vec3 small = Game().cameraUI->transform().Position() - Game().starLandTrans->Position();
    LineUp(30, true);
    const glm::vec3 large = Game().cameraUI->transform().Position() - Game().starLandTrans->Position();
    EXPECT_LT(large.z, small.z - 1.0f);
    EXPECT_GT(large.y, small.y);
    // Going back to five must give the first framing again, which shows that the camera is placed
    // from the current line-up and doesn't drift with each rebuild.
    LineUp(5);
    ExpectNear(Game().cameraUI->transform().Position() - Game().starLandTrans->Position(), small, "framed again", 0);
}

TEST_F(Armies, ARebuildReplacesTheLineUpQuietly) {
    LineUp(12);
    const std::vector<Enemy*> first = Mine();
    LineUp(5);
    EXPECT_EQ(Mine().size(), 5u);
    // A rebuild may take soldiers back out of the pool, so an old pointer can turn up in the new
    // list. Those that don't must be lying in the pool.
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
    // The opponents' power is set as a positive number but carried by their soldiers as a negative
    // one, so 0.4 here becomes -0.4 below. It has to be set before the pairing spawns them.
    Game().P_Then.mPower = 0.4f;
    Scenarios::EnterPairing();
    ASSERT_EQ(Mine().size(), 8u) << "the line-up is the player's army";
    for (int i = 0; i < 7; ++i)
        ExpectNear(Mine()[i]->transform().Position(), glm::vec3(i - 3.0f, 0, -9), "row 0", i);
    // Rows hold seven. Index 7 opens the second row, which is one unit nearer the wall and shifted
    // half a place: x = 0 - 3 + 0.5 = -2.5 and z = -9 + 1 = -8.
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
    // Big soldiers stretch the grid by 1.2: x = 1.2 * -2.5 = -3 and z = -9 + 1.2 = -7.8.
    ExpectNear(Mine()[7]->transform().Position(), glm::vec3(1.2f * -2.5f, 0, -7.8f), "row 1", 7);
    EXPECT_FALSE(Theirs()[0]->isBig) << "the opponent never gets the big factor";
}

TEST_F(Armies, TheMatchSetUpReportsBothLevelBeginnings) {
    OnceData::Instance()._SaveData.Level = 4;
    Scenarios::EnterPairing();
    auto* sdk = engine->GetSystem<bb::sdk::AnalyticsSdk>();
    ASSERT_NE(sdk, nullptr);
    std::vector<std::string> begun;
    // Records without these keys give an empty string instead of throwing, so other kinds of
    // events are passed over.
    for (const auto& r : sdk->Records())
        if (r.value("op", "") == "mission_begin") begun.push_back(r.value("mission_id", ""));
    // The lists are compared in order: the player's level must be reported first, then the stage
    // derived from the trophies.
    const std::string stage = "TrophyLevel" + std::to_string(UIGameStart::Instance->GetTrophyLv());
    EXPECT_EQ(begun, (std::vector<std::string>{"Level4", stage}));
}
