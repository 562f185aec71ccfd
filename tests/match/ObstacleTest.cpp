/*
 * Exercises obstacles from their tables to their collisions with dice. The fixture lays out rows
 * directly through the spawner, then steps the engine and reads positions back from the children
 * of the obstacle root. Many tests pause the game while they set up, because moving obstacles
 * would otherwise leave the positions just measured, and unpause it to let them turn, slide or be
 * hit. The last tests load the real scene and stage tables, feed in broken ones, and check the
 * template of each kind.
 */
#include "../support/TempFiles.h"
#include "DiceBoard.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Vibrator.h"
#include "game/data/OnceData.h"
#include "game/match/CenterWall.h"
#include "game/match/EffectFarg.h"
#include "game/match/Obstac.h"
#include "game/match/ObstacManager.h"
#include "game/match/ObstacSprit.h"
#include "game/match/ObstacleKind.h"
#include "game/scenes/DiceLoopScene.h"
#include "game/scenes/SceneConfig.h"
#include "game/services/JniAndroid.h"
#include "game/units/RobotPlayer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace dice_testing;
using O = Obstac;

namespace {

// Adds obstacle helpers to the dice board. The root object carries the spawner, is the parent of
// the obstacles and marks the centre that distances and bearings are measured from.
class ObstacleBoard : public DiceBoard {
protected:
    ObstacManager& Spawner() { return *Game().ObstacObj->GetComponent<ObstacManager>(); }
    glm::vec3 Center() { return Game().ObstacObj->transform().Position(); }
    std::vector<Obstac*> Obstacles() { return Game().ObstacObj->GetComponentsInChildren<Obstac>(); }
    // Lays a row out directly (the stage's draw is the controller's).
    std::vector<Obstac*> Lay(int count, float radius, O::EnumObsType type, O::EnumObsMoveState move,
                             O::EnummMoveSpeed speed = O::EnummMoveSpeed::Slow) {
        Game().ObstacObj->SetActive(true);
        ObstacSprit row;
        row.mObsNum = count;
        row.mRadius = radius;
        row.mType = type;
        row.mMoveState = move;
        row.mMoveSpeed = speed;
        // Layout adds to what already stands, and the list returned below covers the whole root.
        // Laying 3 and then 2 returns five, with the new ones last, so a test that wants just its
        // own row must destroy the old one first.
        Spawner().Layout(row);
        engine->StepHeadless(); // first activation of the obstacles
        return Obstacles();
    }
    // Counts active fragments only, since those waiting in the pool are inactive.
    int LiveFragments() {
        int n = 0;
        for (auto* f : engine->FindComponents<EffectFarg>())
            n += f->gameObject().ActiveSelf();
        return n;
    }
    // Degrees around the root, 0 along +z and 90 along +x, in the range -180 to 180. An offset of
    // (4, 0, 0) gives 90.
    float Bearing(const Obstac* o) {
        const glm::vec3 d = o->transform().Position() - Center();
        return glm::degrees(std::atan2(d.x, d.z));
    }
};

// The turn from a to b in the growing direction, from 0 up to but not including 360. Adding 720
// keeps the operand positive, because two bearings differ by at most 360: from 170 to -170 is -340
// + 720 = 380, which leaves 20.
float AngleGap(float a, float b) {
    float d = std::fmod(b - a + 720.0f, 360.0f);
    return d;
}

} // namespace

TEST_F(ObstacleBoard, ShownRootLaysOutTheCurrentStagesRow) {
    // All stages are pointed at row 2 before the root is shown, so the expected row does not
    // depend on which stage is current.
    for (auto& stage : OnceData::Instance()._StageDates)
        stage.obstacle = 2;
    const ObstacSprit& row = Game()._ObstacSprits[2];
    Game().ObstacObj->SetActive(true);
    engine->StepHeadless();
    const auto laid = Obstacles();
    ASSERT_EQ(static_cast<int>(laid.size()), row.mObsNum);
    for (const Obstac* o : laid) {
        EXPECT_EQ(o->mType, row.mType);
        EXPECT_EQ(o->mMoveState, row.mMoveState);
        EXPECT_EQ(o->_MoveSpeed, O::SpeedOf(row.mMoveSpeed));
    }
}

TEST_F(ObstacleBoard, RingStandsAtTheRadiusInWholeDegreeStepsAndTurnsAtItsSpeed) {
    Game().isPause = true; // laid out, not yet turning
    auto ring = Lay(4, -4, O::EnumObsType::obGlass, O::EnumObsMoveState::obRotate);
    ASSERT_EQ(ring.size(), 4u);
    // Laying out glass fills the pool ahead of the first hit: 4 panes times 30 fragments makes
    // 120.
    EXPECT_EQ(engine->pool().FreeCount(DiceLoopScene::kFragmentTemplate), 120) << "30 fragments per pane";
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 d = ring[i]->transform().Position() - Center();
        // The radius was given as -4, and its sign does not change the distance from the centre.
        EXPECT_NEAR(glm::length(d), 4.0f, 1e-4f);
        EXPECT_NEAR(d.y, 0.0f, 1e-4f);
        EXPECT_NEAR(AngleGap(Bearing(ring[0]), Bearing(ring[i])), std::fmod(90.0f * i + 360.0f, 360.0f), 1e-2f);
        EXPECT_EQ(ring[i]->gameObject().Parent(), Game().ObstacObj);
    }
    // While paused nothing turns.
    const glm::vec3 before = ring[1]->transform().Position();
    Run(0.5);
    EXPECT_EQ(ring[1]->transform().Position(), before);

    for (const auto& [speed, degrees] : {std::pair{O::EnummMoveSpeed::Slow, 15.0f},
                                         {O::EnummMoveSpeed::Normal, 25.0f},
                                         {O::EnummMoveSpeed::Fast, 40.0f}}) {
        for (Obstac* o : Obstacles())
            engine->Destroy(&o->gameObject());
        // Destruction is deferred, so it is flushed here; otherwise the old ring would still be
        // counted and the first pass would find 4 + 7 = 11 obstacles.
        engine->FlushPending();
        Game().isPause = false;
        auto seven = Lay(7, -4, O::EnumObsType::obWood, O::EnumObsMoveState::obRotate, speed);
        ASSERT_EQ(seven.size(), 7u);
        // 360 / 7 is about 51.4 and is cut to 51. Six such steps reach 306, which leaves 54
        // degrees between the last obstacle and the first.
        EXPECT_NEAR(AngleGap(Bearing(seven[0]), Bearing(seven[1])), 51.0f, 1e-2f);
        EXPECT_NEAR(AngleGap(Bearing(seven[6]), Bearing(seven[0])), 54.0f, 1e-2f);
        // Read after Lay, because the step inside it already runs unpaused and may turn the ring.
        const float start = Bearing(seven[0]);
        Run(1.0);
        // Turning about +y carries +z toward +x: the bearing grows.
        EXPECT_NEAR(AngleGap(start, Bearing(seven[0])), degrees, 0.6f);
    }
}

TEST_F(ObstacleBoard, RowsSlideInOppositeDirectionsAndTurnBackPastTheMiddleOfTheBoard) {
    Game().isPause = true;
    auto rows = Lay(3, -4, O::EnumObsType::obWood, O::EnumObsMoveState::obRecMove, O::EnummMoveSpeed::Fast);
    ASSERT_EQ(rows.size(), 3u);
    // Symmetric about the wall's line: +4, 0, -4 (a table row's format unchanged).
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rows[i]->transform().Position().z - Center().z, 4.0f - 4.0f * i, 1e-4f);
    // An even count leaves the wall's line free.
    const auto five = Lay(2, -3, O::EnumObsType::obWood, O::EnumObsMoveState::obRecMove);
    // The first three rows are still there, so the new pair sits at indices 3 and 4. With a
    // spacing of 3 they stand half a spacing, 1.5, on each side of the line.
    ASSERT_EQ(five.size(), 5u);
    EXPECT_NEAR(five[3]->transform().Position().z - Center().z, 1.5f, 1e-4f);
    EXPECT_NEAR(five[4]->transform().Position().z - Center().z, -1.5f, 1e-4f);
    EXPECT_EQ(engine->pool().FreeCount(DiceLoopScene::kFragmentTemplate), 0) << "wood breaks into nothing";
    Game().isPause = false;
    Run(0.5);
    // Half a second at 4 units per second is 2 units, and neighbouring rows take opposite signs.
    EXPECT_NEAR(rows[0]->transform().Position().x, -2.0f, 1e-3f) << "4 units per second";
    EXPECT_NEAR(rows[1]->transform().Position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(rows[2]->transform().Position().x, -2.0f, 1e-3f);
    float farthest = 0;
    // At 0.02 s a step, 200 steps cover 16 units of travel. The way from one turn to the other is
    // about 7, so the row meets both ends.
    for (int i = 0; i < 200; ++i) {
        engine->StepHeadless();
        farthest = std::max(farthest, std::fabs(rows[1]->transform().Position().x));
    }
    EXPECT_GT(farthest, 3.5f);
    // The row may overshoot by one step's travel, 4 * 0.02 = 0.08, which puts the limit at 3.58.
    EXPECT_LT(farthest, 3.5f + 4.0f * 0.02f + 1e-4f) << "turns back in the step it passes 3.5";
}

TEST_F(ObstacleBoard, GlassPaneHitByADieShattersIntoThirtyFragmentsGoneAfterThreeSeconds) {
    Game().isPause = true;
    auto panes = Lay(1, -3, O::EnumObsType::obGlass, O::EnumObsMoveState::obRecMove);
    ASSERT_EQ(panes.size(), 1u);
    // Taken while paused, so it still holds when the die is placed in front of the pane.
    const glm::vec3 pane = panes[0]->transform().Position();
    // A single row stands on the wall's line; the wall is moved out of the die's way.
    CenterWall::Instance->transform().SetPosition({0, 0, 6});
    Game().isPause = false;
    // Thrown from beside the pane straight at it.
    DicePlayer* die = Hand(true);
    // The body is made dynamic before it gets a velocity, and the Move state is set by hand, so
    // the throw needs neither a touch nor an aim.
    die->rigidbody->SetKinematic(false);
    die->transform().SetPosition(pane + glm::vec3(0, 0, -1.5f));
    die->rigidbody->SetVelocity({0, 0, 8});
    die->mState = DicePlayer::EnumDiceState::Move;
    die->SetVisibleLine(true);
    // Stops at the first live fragment, so the count and the die's position below are read at the
    // moment of the hit.
    ASSERT_TRUE(RunUntil([&] { return LiveFragments() > 0; }, 1.0));
    EXPECT_EQ(LiveFragments(), 30);
    EXPECT_LT(die->transform().Position().z, pane.z) << "the pane deflected the die";
    engine->StepHeadless();
    EXPECT_TRUE(Obstacles().empty()) << "the pane is gone for the rest of the match";
    // Together with the next run this brackets the 3 s lifetime: some fragments live at about 2.9
    // s, none at about 3.1 s.
    Run(2.9);
    EXPECT_GT(LiveFragments(), 0);
    Run(0.2);
    EXPECT_EQ(LiveFragments(), 0);
    // The fragments went back to the pool instead of being destroyed, so the count is again 30 for
    // the one pane.
    EXPECT_EQ(engine->pool().FreeCount(DiceLoopScene::kFragmentTemplate), 30);
}

TEST_F(ObstacleBoard, WoodenBlockAsksForAVibrationOnEveryNewContactFromEitherCamp) {
    // Records the requested durations in place of a real vibration. It has to be in the engine
    // before the first hit for the test to count it.
    auto& vibrator = engine->AddSystem<bb::RecordingVibrator>();
    engine->CreateObject("JniAndroid")->AddComponent<JniAndroid>();
    Game().isPause = true;
    auto blocks = Lay(1, -3, O::EnumObsType::obWood, O::EnumObsMoveState::obRecMove);
    const glm::vec3 block = blocks[0]->transform().Position();
    CenterWall::Instance->transform().SetPosition({0, 0, 6});
    Game().isPause = false;
    for (bool isMy : {true, false}) {
        DicePlayer* die = Hand(isMy);
        die->rigidbody->SetKinematic(false);
        die->transform().SetPosition(block + glm::vec3(0, 0, -1.5f));
        die->rigidbody->SetVelocity({0, 0, 6});
        die->mState = DicePlayer::EnumDiceState::Move;
        die->SetVisibleLine(true);
        // Covering 1.5 units at speed 6 takes 0.25 s, so half a second leaves room for the hit.
        Run(0.5);
        // Takes the first die off the board before the other camp's die is thrown from the same
        // spot.
        die->DestroyPut();
    }
    int thirties = 0;
    for (int v : vibrator.requests)
        thirties += v == 30;
    // One request of 30 per die is the minimum; a die that bounces back into the block may add
    // more.
    EXPECT_GE(thirties, 2);
    EXPECT_EQ(Obstacles().size(), 1u) << "wood stays";
}

// Ties separate tables together: stages refer to obstacle rows and difficulty levels by index, so
// shortening either table without the stages would leave an index past its end. Both language
// versions of the stage table are checked.
TEST(ObstacleLayouts, SceneTablesCoverEveryIndexTheStageTablesUse) {
    bb::Resources resources(BRAWLBOX_ASSETS_DIR);
    const auto rows = ObstacSprit::Load(resources);
    EXPECT_EQ(static_cast<int>(rows.size()), SceneConfig::kObstacleLayouts);
    const auto levels = RobotPlayer::LoadDiffAIList(resources);
    EXPECT_EQ(static_cast<int>(levels.size()), SceneConfig::kDifficultyLevels);
    EXPECT_GE(levels.size(), 5u);
    EXPECT_GE(levels.front(), 50) << "the first level throws mostly at random";
    EXPECT_LT(levels.back(), 0) << "the top level follows the player's aim";
    for (const char* table : {"StageDate", "StageDate_zh"}) {
        const auto doc = nlohmann::json::parse(resources.LoadText(std::string("Brawlbox/Config/") + table));
        for (const auto& stage : doc) {
            EXPECT_LT(stage["obstacle"].get<int>(), static_cast<int>(rows.size())) << table;
            EXPECT_LT(stage["difficulty"].get<int>(), static_cast<int>(levels.size())) << table;
        }
    }
}

TEST(ObstacleLayouts, UnusableRowsNameTheTableAndTheRow) {
    namespace fs = std::filesystem;
    const testsupport::TempDir temp;
    const fs::path& dir = temp.path;
    fs::create_directories(dir / "Brawlbox/Scene");
    // Each case pairs a broken table with the words its error must contain: a count of zero names
    // its row, an unknown type is quoted, and a missing list is named by its key.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"_ObstacSprits": [{"mObsNum": 0, "mRadius": -4, "mType": "obGlass", "mMoveState": "obRotate", "mMoveSpeed": "Slow"}]})",
         "row 0"},
        {R"({"_ObstacSprits": [{"mObsNum": 2, "mRadius": -4, "mType": "obStone", "mMoveState": "obRotate", "mMoveSpeed": "Slow"}]})",
         "obStone"},
        {R"({"rows": []})", "_ObstacSprits"},
    };
    for (const auto& [text, named] : cases) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Load reads it, and opening the file again replaces the previous case.
        std::ofstream(dir / "Brawlbox/Scene/Obstacles.json") << text;
        bb::Resources resources(dir);
        try {
            ObstacSprit::Load(resources);
            // Reached only if Load returns normally. An exception of another type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << "accepted " << text;
        } catch (const bb::ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find("Brawlbox/Scene/Obstacles"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
}

// Every kind has its row, and its template builds an obstacle of that kind with the row's collider.
TEST_F(ObstacleBoard, EveryKindsTemplateBuildsItsKind) {
    for (O::EnumObsType type : {O::EnumObsType::obGlass, O::EnumObsType::obWood}) {
        const ObstacleKind& kind = ObstacleKind::Of(type);
        SCOPED_TRACE(kind.tableName);
        bb::GameObject* built = engine->Instantiate(kind.templateName);
        ASSERT_NE(built, nullptr);
        ASSERT_NE(built->GetComponent<Obstac>(), nullptr);
        EXPECT_EQ(built->GetComponent<Obstac>()->mType, type);
        ASSERT_NE(built->GetComponent<bb::BoxCollider>(), nullptr);
        EXPECT_EQ(built->GetComponent<bb::BoxCollider>()->Size(), kind.size);
        // Comparing the two booleans demands exactly one of the two: a kind that shatters has no
        // bounce sound, and one that does not shatter must have one.
        EXPECT_EQ(kind.shatters, kind.bounceSound == nullptr) << "a kind either shatters or is bounced off";
    }
}
