/*
 * Covers the match controller from scene creation to a match set up: the wiring of both sides, the
 * dice queues, the tutorial code, the opponent's draws and the geometry of the line-ups. A saved
 * record is put in place before the scene loads, because building the scene initialises the store.
 * One step then runs the first activations and reaches the start screen, after which tests edit
 * stage rows or fields and call GameManager directly. Random results are checked by many repeats
 * or by the engine's draw counter.
 */
#include "GameTestSupport.h"

#include "engine/render/Material.h"
#include "game/data/OnceData.h"
#include "game/match/DicePlayer.h"
#include "game/match/Formation.h"
#include "game/match/GameManager.h"
#include "game/match/Tower.h"
#include "game/screens/UIGameStart.h"
#include "game/units/CampColours.h"
#include "game/units/EnemyManager.h"

#include <gtest/gtest.h>
#include <set>

using namespace testing_support;

namespace {

struct MatchFixture : ::testing::Test {
    std::unique_ptr<bb::Engine> engine = Scenarios::NewEngine(kShippedAssets, {});

    // Dereferences the instance without a check, so the scene has to be loaded first.
    GameManager& Game() { return *GameManager::Instance; }
    OnceData& Data() { return OnceData::Instance(); }
    // Call it before the scene loads. Later the store is already initialised and does not read the
    // text again.
    void SetRecord(const std::string& json) { engine->prefs().SetString("BrawlboxSave", json); }
    // Scene loaded and first activations run: the start-screen state.
    void Start(const SceneOptions& options = {}) {
        LoadGameScene(*engine, options);
        engine->StepHeadless();
    }
    // Returns an inactive die, the state in which dice wait in a queue, so a test can see the
    // hand-over switch it on. The engine made the object; the pointer is only borrowed.
    DicePlayer* NewDie() {
        bb::GameObject* o = engine->CreateObject("die");
        auto* d = &o->AddComponent<DicePlayer>();
        o->SetActive(false);
        return d;
    }
    // Changes every row, so a test does not depend on which stage the match picks. The edit is
    // made in the live table and lasts as long as the store does.
    void EveryStage(const std::function<void(StageDate&)>& change) {
        for (auto& s : Data()._StageDates)
            change(s);
    }
    // Back to the menu camera, so the next OnGameCamera(true) sets a match up again.
    void NewMatchSetUp() {
        Game().OnGameCamera(false);
        // Switched off by hand so that obstacles seen after the next set-up come from that set-up
        // and not from an earlier match.
        Game().ObstacObj->SetActive(false);
        Game().OnGameCamera(true);
    }
};

} // namespace

TEST_F(MatchFixture, CreationWiresSidesAndSwitchesCamerasAndObstaclesOff) {
    // No frame is stepped in this test, so everything checked is the work of creation alone.
    LoadGameScene(*engine);
    GameManager& g = Game();
    EXPECT_TRUE(Data().isInit) << "the controller initialised the data store at its creation";
    EXPECT_FALSE(g.cameraUI->ActiveSelf());
    EXPECT_FALSE(g.cameraGame->ActiveSelf());
    EXPECT_FALSE(g.ObstacObj->ActiveSelf());
    EXPECT_EQ(g.mHelp, 0);
    EXPECT_EQ(g.P_My._Tower, g.p1Trans);
    EXPECT_EQ(g.P_Then._Tower, g.p2Trans);
    EXPECT_TRUE(g.P_My._DiceList.empty());
    EXPECT_EQ(g.P_My._Dice, nullptr);
    EXPECT_TRUE(g.p1Trans->isMy);
    EXPECT_FALSE(g.p2Trans->isMy);
}

TEST_F(MatchFixture, FirstActivationPausesWarmsThePoolsAndFindsTheWornSkin) {
    // Bare objects serve as the pooled templates. They are registered before the step below, which
    // is where the pools are filled.
    for (const char* name : {"DicePlayer", "EffectScore", "Enemy"})
        engine->templates().Register(name, [name](bb::Engine& e) { return e.CreateObject(name); });
    ReqData saved;
    saved.myStarNumLv = 3;
    saved.ArrShopEnemy[2] = 3;
    saved.ArrShopEnemy[5] = 3; // inconsistent record: the last one wins
    SetRecord(saved.ToJson());
    LoadGameScene(*engine);
    // Set to true first, so the later check proves that the first activation clears it.
    Game().Ad_BigEnemy = true;
    engine->StepHeadless();
    EXPECT_TRUE(Game().isPause);
    EXPECT_FALSE(Game().Ad_BigEnemy);
    EXPECT_EQ(engine->pool().FreeCount("DicePlayer"), 8);
    EXPECT_EQ(engine->pool().FreeCount("EffectScore"), 20);
    // The start screen's line-up is already out of the pool.
    EXPECT_EQ(engine->pool().TotalCount("Enemy"), Data()._enemyUpdates[3].Number * 2 + 40);
    EXPECT_EQ(Game().P_My.mEnemyID, 5);
}

TEST_F(MatchFixture, EachSideTakesItsOldestDieOnlyWhenUnpausedAndTheHandIsEmpty) {
    Start();
    GameManager& g = Game();
    DicePlayer* a = NewDie();
    DicePlayer* b = NewDie();
    DicePlayer* c = NewDie();
    g.P_My._DiceList = {a, b};
    g.P_Then._DiceList = {c};
    // Firing is switched on and both turrets are turned away, so that the hand-over has something
    // visible to reset.
    g.p1Trans->SetFire(true);
    g.p1Trans->towerTran->SetLocalEulerAngles({0, 35, 0});
    g.p2Trans->towerTran->SetLocalEulerAngles({0, 120, 0});

    engine->StepHeadless();
    EXPECT_EQ(g.P_My._Dice, nullptr) << "paused: nothing moves";
    EXPECT_EQ(g.P_My._DiceList.size(), 2u);

    // The frame before changed nothing although both queues were filled and both hands empty, so
    // the pause flag alone held them back.
    g.isPause = false;
    engine->StepHeadless();
    EXPECT_EQ(g.P_My._Dice, a);
    EXPECT_TRUE(a->gameObject().ActiveSelf());
    EXPECT_EQ(g.P_My._DiceList, std::vector<DicePlayer*>{b});
    EXPECT_FALSE(b->gameObject().ActiveSelf());
    EXPECT_EQ(g.P_Then._Dice, c);
    EXPECT_TRUE(g.P_Then._DiceList.empty());
    EXPECT_FALSE(g.p1Trans->IsFiring());
    // At rest each turret faces the opposing camp, in world terms.
    EXPECT_LT(glm::length(g.p1Trans->towerTran->EulerAngles()), 1e-3f);
    // Compared by size because 180 and -180 degrees are the same heading.
    EXPECT_NEAR(std::abs(g.p2Trans->towerTran->EulerAngles().y), 180, 1e-3f);

    // A live die in hand blocks the queue, however long it is.
    for (int i = 0; i < 4; ++i)
        g.P_My._DiceList.push_back(NewDie());
    for (int i = 0; i < 10; ++i)
        engine->StepHeadless();
    EXPECT_EQ(g.P_My._Dice, a);
    // The waiting b and the four new dice make five: ten frames took nothing from the queue.
    EXPECT_EQ(g.P_My._DiceList.size(), 5u);

    g.P_My._Dice = nullptr; // the die frees the hand after its throw
    g.P_Then._Dice = nullptr;
    engine->StepHeadless();
    EXPECT_EQ(g.P_My._Dice, b);
    EXPECT_EQ(g.P_Then._Dice, nullptr) << "an empty queue leaves the hand empty";
}

TEST_F(MatchFixture, HelpIdIsTheTensRoundedUp) {
    Start();
    // Codes 1 to 10 give 1, 11 to 20 give 2 and 21 to 30 give 3. Zero and negative codes give 0.
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {1, 1}, {3, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}, {30, 3}};
    for (auto [code, stage] : cases) {
        Game().mHelp = code;
        EXPECT_EQ(Game().GetHelpID(), stage) << code;
    }
}

TEST_F(MatchFixture, TutorialCodeComesFromTheMatchesPlayed) {
    // Codes 1, 11 and 21 are the first of their tens, so GetHelpID turns them into 1, 2 and 3.
    // From the third match played on, the code is 0.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 11}, {2, 21}, {3, 0}, {40, 0}};
    for (auto [level, code] : cases) {
        SCOPED_TRACE(level);
        // A new engine for each level, since the record is read once, when the scene is created.
        auto e = Scenarios::NewEngine(kShippedAssets, {});
        ReqData saved;
        saved.Level = level;
        e->prefs().SetString("BrawlboxSave", saved.ToJson());
        LoadGameScene(*e);
        e->StepHeadless();
        GameManager::Instance->OnGameCamera(true);
        EXPECT_EQ(GameManager::Instance->mHelp, code);
    }
}

TEST_F(MatchFixture, BoardCameraSetsTheMatchUpOnce) {
    Start();
    GameManager& g = Game();
    EveryStage([](StageDate& s) {
        s.ainumber = "3-5";
        s.obstacle = 0;
    });
    EXPECT_TRUE(g.cameraUI->ActiveSelf());
    g.OnGameCamera(true);
    EXPECT_TRUE(g.cameraGame->ActiveSelf());
    EXPECT_FALSE(g.cameraUI->ActiveSelf());
    const int army = g.P_Then.mNumber;
    EXPECT_GE(army, 3);
    EXPECT_LE(army, 5);

    // The counter is compared as well as the results, because a second set-up could draw the same
    // army by chance and go unnoticed.
    const uint64_t draws = engine->random().DrawCount();
    const bool obstacles = g.ObstacObj->ActiveSelf();
    g.OnGameCamera(true);
    EXPECT_EQ(engine->random().DrawCount(), draws) << "a second call sets nothing up";
    EXPECT_EQ(g.P_Then.mNumber, army);
    EXPECT_EQ(g.ObstacObj->ActiveSelf(), obstacles);

    g.OnGameCamera(false);
    EXPECT_TRUE(g.cameraUI->ActiveSelf());
    EXPECT_FALSE(g.cameraGame->ActiveSelf());
    g.OnGameCamera(false);
    EXPECT_TRUE(g.cameraUI->ActiveSelf());
}

TEST_F(MatchFixture, OpponentArmySizeIsDrawnFromTheStageRange) {
    Start();
    EveryStage([](StageDate& s) { s.ainumber = "3-3"; });
    Game().OnGameCamera(true);
    EXPECT_EQ(Game().P_Then.mNumber, 3);

    EveryStage([](StageDate& s) { s.ainumber = "4-7"; });
    std::set<int> seen;
    // Both ends of the range count. With even draws, the chance that 200 rounds miss one of the
    // four sizes is about 4 in 10^25.
    for (int i = 0; i < 200; ++i) {
        NewMatchSetUp();
        seen.insert(Game().P_Then.mNumber);
    }
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6, 7}));
}

TEST_F(MatchFixture, ObstaclesComeInAboutThirtyPercentOfMatchesAndNeverWithoutALayout) {
    Start();
    EveryStage([](StageDate& s) {
        s.ainumber = "3-3"; // a fixed size draws nothing, so beyond the AI's timings a draw is the obstacle roll
        s.obstacle = -1;
    });
    constexpr uint64_t kAiTimingDraws = 2; // the opponent AI's wait and drag speed
    for (int i = 0; i < 100; ++i) {
        const uint64_t draws = engine->random().DrawCount();
        NewMatchSetUp();
        EXPECT_FALSE(Game().ObstacObj->ActiveSelf());
        // Exactly the two timing draws and no more: with the layout at -1 the obstacle roll is not
        // made at all, rather than made and ignored.
        EXPECT_EQ(engine->random().DrawCount(), draws + kAiTimingDraws);
    }
    EveryStage([](StageDate& s) { s.obstacle = 2; });
    int with = 0;
    for (int i = 0; i < 1000; ++i) {
        NewMatchSetUp();
        with += Game().ObstacObj->ActiveSelf();
    }
    // At 30 percent, 1000 matches give about 300 with a spread of about 14.5, so these bounds
    // leave more than three spreads on each side.
    EXPECT_GT(with, 250);
    EXPECT_LT(with, 350);
}

TEST_F(MatchFixture, LineUpRebuildSavesAndDrawsAnotherSkinFromThePlayersPage) {
    Start();
    GameManager& g = Game();
    struct Case {
        int mine;
        int top;
    };
    // The opponent's skin comes from ids 0 to top. A player on skin 9 moves the upper end to 9 and
    // one on 20 or 26 moves it to 10, but the player's own id is left out.
    for (const Case c : {Case{0, 8}, Case{9, 9}, Case{20, 10}, Case{26, 10}}) {
        SCOPED_TRACE(c.mine);
        g.P_My.mEnemyID = c.mine;
        std::set<int> seen;
        for (int i = 0; i < 600; ++i) {
            g.StartEnemy(true);
            seen.insert(g.P_Then.mEnemyID);
        }
        // Every skin of the page but the player's own and those too close to its colour.
        const auto& skins = EnemyManager::Instance->_enemySprits;
        auto colour = [&](int id) { return skins[static_cast<size_t>(id)]._mater->Color(); };
        std::set<int> expected;
        for (int id = 0; id <= c.top; ++id)
            if (id != c.mine && CampColours::FarApart(colour(id), colour(c.mine))) expected.insert(id);
        // Guards the comparison below: if the colour rule removed nearly every skin, equal sets
        // would prove little.
        EXPECT_GE(expected.size(), 5u);
        EXPECT_EQ(seen, expected);
    }
    Data()._SaveData.mGold = 321;
    g.StartEnemy(true);
    EXPECT_EQ(ReqData::FromJson(engine->prefs().GetString("BrawlboxSave"))->mGold, 321);
}

TEST_F(MatchFixture, DisplayDieHidesOnlyForMoreThanFourRows) {
    // At seven to a row, 28 fill exactly four rows and 29 start a fifth.
    const std::pair<int, bool> cases[] = {{0, true}, {28, true}, {29, false}};
    for (auto [number, visible] : cases) {
        auto e = Scenarios::NewEngine(kShippedAssets, {});
        LoadGameScene(*e);
        e->StepHeadless();
        GameManager::Instance->P_My.mNumber = number;
        GameManager::Instance->StartEnemy(true);
        EXPECT_EQ(GameManager::Instance->_MenuDiceObj->ActiveSelf(), visible) << number;
    }
}

TEST_F(MatchFixture, CampMaterialsComeFromTheSkinTableAndStayApart) {
    Start();
    GameManager& g = Game();
    EXPECT_EQ(g.GetPlayerMaterial(true), EnemyManager::Instance->_enemySprits[g.P_My.mEnemyID]._mater)
        << "the scene's skin table";

    const auto shared = bb::Material::Create({1, 0, 0, 1});
    const auto other = bb::Material::Create({0, 0, 1, 1});
    const auto accessory = bb::Material::Create({0, 1, 0, 1});
    // The lookups below must use this registry's skins in place of those of the scene's own one.
    auto& registry = engine->CreateObject("EnemyManager")->AddComponent<EnemyManager>();
    auto skin = [](std::shared_ptr<bb::Material> m, EnemySprit::EnumBip bip, std::shared_ptr<bb::Material> acc) {
        EnemySprit s;
        s._mater = std::move(m);
        s._bip = bip;
        s._bodyObj.material = std::move(acc);
        return s;
    };
    // The last skin has an accessory material but its _bip is Empty, so it counts as having no
    // accessory: _bip decides, not whether a material is set.
    registry._enemySprits = {
        skin(shared, EnemySprit::EnumBip::Empty, nullptr), skin(other, EnemySprit::EnumBip::Head, accessory),
        skin(shared, EnemySprit::EnumBip::Arm, accessory), skin(shared, EnemySprit::EnumBip::Empty, accessory)};
    struct Case {
        int mine, theirs;
        std::shared_ptr<bb::Material> opponent;
    };
    const Case cases[] = {
        {0, 1, other},     // different bodies: each its own
        {0, 2, accessory}, // same body, opponent has an accessory: its material
        {0, 3, shared},    // same body, no accessory: nothing to tell them apart by
    };
    for (const auto& c : cases) {
        g.P_My.mEnemyID = c.mine;
        g.P_Then.mEnemyID = c.theirs;
        EXPECT_EQ(g.GetPlayerMaterial(true), shared) << c.theirs;
        EXPECT_EQ(g.GetPlayerMaterial(false), c.opponent) << c.theirs;
        EXPECT_EQ(g.GetPlayerColor(false), c.opponent->Color()) << c.theirs;
    }
}

TEST(Formation, LineUpOffsetsFollowTheRows) {
    struct Case {
        int index;
        bool big;
        glm::vec3 offset;
    };
    // Index 7 starts the second row: x moves half a step from -3 to -2.5 and z one step from -4 to
    // -3. Index 14 is back at -3, as only every other row is shifted. Big units use a step of 1.2,
    // so index 8 has x = -3.6 + 0.6 + 1.2 = -1.8.
    const Case cases[] = {
        {0, false, {-3, 1, -4}},    {6, false, {3, 1, -4}},    {7, false, {-2.5f, 1, -3}},
        {13, false, {3.5f, 1, -3}}, {14, false, {-3, 1, -2}},  {21, false, {-2.5f, 1, -1}},
        {0, true, {-3.6f, 1, -4}},  {7, true, {-3, 1, -2.8f}}, {8, true, {-1.8f, 1, -2.8f}},
    };
    for (const auto& c : cases) {
        const glm::vec3 got = Formation::LineUpOffset(c.index, 7, c.big);
        EXPECT_LT(glm::length(got - c.offset), 1e-5f)
            << c.index << (c.big ? " big" : "") << " got " << got.x << "," << got.y << "," << got.z;
    }
}

TEST(Formation, LineUpMovesOntoTheBoardAndOpponentsStandFromTheirEndZone) {
    const glm::vec3 spot(40, 0, 0);
    struct Case {
        glm::vec3 offset;
        glm::vec3 board;
    };
    // The spot is taken off again, y drops to 0 and z moves back by 5 for a length of 10: -4
    // becomes -9.
    const Case moves[] = {
        {{-3, 1, -4}, {-3, 0, -9}}, {{-2.5f, 1, -3}, {-2.5f, 0, -8}}, {{-3, 1, -2.8f}, {-3, 0, -7.8f}}};
    for (const auto& c : moves)
        EXPECT_LT(glm::length(Formation::LineUpToBoard(spot + c.offset, spot, 10) - c.board), 1e-5f);

    // The rows start at z = 9 and come closer by 1 each, with the same half step in every other
    // row. Index 0 is at x = -3 as on the player's side, so x is not mirrored.
    const std::pair<int, glm::vec3> opponents[] = {
        {0, {-3, 0, 9}}, {1, {-2, 0, 9}}, {2, {-1, 0, 9}}, {7, {-2.5f, 0, 8}}, {14, {-3, 0, 7}}};
    for (auto [i, pos] : opponents)
        EXPECT_LT(glm::length(Formation::OpponentPosition(i, 7, 10) - pos), 1e-5f) << i;
}
