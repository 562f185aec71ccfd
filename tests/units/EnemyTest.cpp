/*
 * Follows a soldier's life on the real physics: set-up by camp, skin and size, the half it counts
 * as standing in, and how it waits, marches, pushes, picks targets and ends. Each test builds its
 * own Battle and gets soldiers from Spawn, which also runs SetIsMy, or straight from the pool when
 * it needs an explicit skin or a reused object. Time passes only through Step, RunSeconds and
 * RunUntil, so a check made before them sees what a call did by itself. Setting isInGameUI freezes
 * a soldier but leaves it registered, which makes it a fixed target.
 */
#include "EnemyFixture.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace soldier_test;

namespace {

// The index written to id is the position in the sorted table, the same number SetIsMy takes as
// its skin. Without a match id stays untouched and the result is null, so callers start it at -1
// and assert the pointer. The pointer leads into the registry's own vector and holds only while
// that table is unchanged.
const EnemySprit* FirstSkinWith(const EnemyManager& m, EnemySprit::EnumBip bip, int* id) {
    for (size_t i = 0; i < m._enemySprits.size(); ++i)
        if (m._enemySprits[i]._bip == bip) {
            *id = static_cast<int>(i);
            return &m._enemySprits[i];
        }
    return nullptr;
}

} // namespace

// ---- set-up -------------------------------------------------------------------------------------

TEST(EnemySetUp, MatchSoldiersTakeCampPowerSkinAndScale) {
    struct Case {
        bool isMy;
        bool big;
        float sidePower;
        float power;
        float scale;
    };
    // Power is the size of the side's power, doubled for a big soldier and negated for the
    // opponent: side power 1.0 with big set gives -2.0. The sign matters because the wall's speed
    // is the sum of the pushers' powers.
    const std::vector<Case> cases = {
        {true, false, 1.5f, 1.5f, 1.2f},   {true, false, -1.5f, 1.5f, 1.2f}, // always positive for the player
        {false, false, 2.0f, -2.0f, 1.2f}, {false, false, -2.0f, -2.0f, 1.2f},
        {true, true, 1.5f, 3.0f, 1.75f},   {false, true, 1.0f, -2.0f, 1.75f},
    };
    Battle b;
    // Different skins for the two camps, so taking the other side's skin would fail the material
    // check below.
    b.game->P_My.mEnemyID = 3;
    b.game->P_Then.mEnemyID = 7;
    // Must come before Spawn, since the soldier takes its power from the side during set-up.
    for (const Case& c : cases) {
        (c.isMy ? b.game->P_My : b.game->P_Then).mPower = c.sidePower;
        Enemy* e = b.Spawn(c.isMy, {0, 0, c.isMy ? -6.0f : 6.0f}, c.big);
        const auto& list = c.isMy ? b.registry->MyEnemyList : b.registry->ThenEnemyList;
        EXPECT_EQ(list.back(), e);
        EXPECT_FLOAT_EQ(e->mPower, c.power) << c.isMy << c.big << c.sidePower;
        EXPECT_FLOAT_EQ(e->transform().LocalScale().x, c.scale);
        EXPECT_EQ(e->mActionState, Action::Idle);
        EXPECT_FALSE(e->isInGameUI);
        EXPECT_EQ(e->_HelpID, 0);
        EXPECT_FLOAT_EQ(e->moveSpeed, b.registry->speedMax);
        EXPECT_EQ(e->_renderer->GetMaterial(), b.registry->_enemySprits[c.isMy ? 3 : 7]._mater);
        e->DestroyPut(false);
    }
}

TEST(EnemySetUp, BigPowerIsDoubledOncePerLifeOnAReusedObject) {
    Battle b;
    b.game->P_My.mPower = 1.5f;
    Enemy* e = b.Spawn(true, {0, 0, -6}, true);
    EXPECT_FLOAT_EQ(e->mPower, 3.0f);
    e->DestroyPut(false);
    // SpawnSameObject only takes the object out of the pool; the new life begins with the SetIsMy
    // call that follows.
    ASSERT_EQ(b.SpawnSameObject(e, {0, 0, -6}), &e->gameObject());
    e->SetIsMy(true, true, -1);
    EXPECT_FLOAT_EQ(e->mPower, 3.0f) << "twice the side power, never four times";
    // A size of 1 also shows that the first life's entry went away with DestroyPut.
    EXPECT_EQ(b.registry->MyEnemyList.size(), 1u) << "registered once";
}

TEST(EnemySetUp, AReusedSoldierStartsAFreshLife) {
    Battle b;
    b.game->mHelp = 1;
    Enemy* e = b.Spawn(true, {0, 0, -6});
    // Values left over from the first life on purpose; set-up has to clear both.
    e->_HelpID = 1; // stamped by a tutorial payoff
    e->mAround = 5;
    e->DestroyPut(false);
    b.game->mHelp = 0; // the player closed the tutorial
    ASSERT_EQ(b.SpawnSameObject(e, {0, 0, -6}), &e->gameObject());
    e->SetIsMy(true, false, -1);
    EXPECT_EQ(e->_HelpID, 0);
    EXPECT_EQ(e->mAround, 0);
    EXPECT_FALSE(e->IsEnded());
    b.RunSeconds(0.3);
    EXPECT_EQ(e->mActionState, Action::Run) << "runs like any other soldier";
}

TEST(EnemySetUp, DisplayFiguresAreNotRegisteredAndKeepTheirPower) {
    Battle b;
    // Spawn would pass -1 as the skin and make a match soldier, so the object comes from the pool
    // and SetIsMy gets a skin index.
    bb::GameObject* o = b.engine->pool().Spawn(BrawlboxScene::kSoldierTemplate, {0, 0, -6}, glm::quat(1, 0, 0, 0));
    Enemy* e = o->GetComponent<Enemy>();
    // The side power is 1 here, so 7 can survive only if set-up leaves the power alone.
    e->mPower = 7;
    e->SetIsMy(true, false, 5);
    EXPECT_TRUE(e->isInGameUI);
    EXPECT_TRUE(b.registry->MyEnemyList.empty());
    EXPECT_FLOAT_EQ(e->mPower, 7.0f);
    EXPECT_EQ(e->_renderer->GetMaterial(), b.registry->_enemySprits[5]._mater);
    const glm::vec3 at = e->transform().Position();
    b.RunSeconds(0.5);
    EXPECT_NEAR(e->transform().Position().z, at.z, 1e-3) << "a display figure runs no behaviour";
}

TEST(EnemySetUp, AccessoriesFollowTheSkinAndAnEmptySkinRemovesThem) {
    Battle b;
    int head = -1, arm = -1, empty = -1;
    const EnemySprit* headSkin = FirstSkinWith(*b.registry, EnemySprit::EnumBip::Head, &head);
    const EnemySprit* armSkin = FirstSkinWith(*b.registry, EnemySprit::EnumBip::Arm, &arm);
    ASSERT_TRUE(headSkin && armSkin && FirstSkinWith(*b.registry, EnemySprit::EnumBip::Empty, &empty));

    bb::GameObject* o = b.engine->pool().Spawn(BrawlboxScene::kSoldierTemplate, {0, 0, -6}, glm::quat(1, 0, 0, 0));
    Enemy* e = o->GetComponent<Enemy>();
    e->SetIsMy(true, false, head);
    ASSERT_NE(e->_addObj, nullptr);
    bb::GameObject* first = e->_addObj;
    EXPECT_EQ(first->Parent(), e->_headObj);
    EXPECT_EQ(first->TemplateName(), headSkin->_bodyObj.templateName);
    EXPECT_NEAR(glm::distance(first->transform().LocalPosition(), headSkin->_bodyObj.localPosition), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(first->transform().LocalScale(), headSkin->_bodyObj.localScale), 0.0f, 1e-6f);

    e->SetIsMy(true, false, arm);
    ASSERT_NE(e->_addObj, nullptr);
    EXPECT_EQ(e->_addObj->Parent(), e->_armObj);
    // No step runs in between, so the old accessory must be off its parent by the time SetIsMy
    // returns.
    EXPECT_EQ(e->_headObj->ChildCount(), 0) << "the earlier accessory is gone";

    e->SetIsMy(true, false, empty);
    EXPECT_EQ(e->_addObj, nullptr);
    EXPECT_EQ(e->_headObj->ChildCount() + e->_armObj->ChildCount(), 0) << "no accessory left on the soldier";
    EXPECT_EQ(e->_renderer->GetMaterial(), b.registry->_enemySprits[empty]._mater);
}

// ---- halves, facing, crowd ----------------------------------------------------------------------

TEST(EnemyHalves, FlagsFollowTheWallStrictly) {
    // isSideUP is true only strictly above the wall, for both camps, while isMyCamp tells whether
    // the soldier is in its own half. Exactly on the wall counts as below, which is home for the
    // player's soldier and abroad for the opponent's.
    struct Case {
        bool isMy;
        float dz; // soldier z - wall z
        bool sideUp;
        bool myCamp;
    };
    const std::vector<Case> cases = {
        {true, -2, false, true}, {true, 0, false, true},   {true, 2, true, false},
        {false, 2, true, true},  {false, 0, false, false}, {false, -2, false, false},
    };
    Battle b;
    // Keeps the wall away from 0, so that comparing with the board's centre would fail: at dz 0
    // the soldier's z is 1.5, above 0 but not above the wall.
    b.PlaceWall(1.5f);
    for (const Case& c : cases) {
        Enemy* e = b.Spawn(c.isMy, {4, 0, 1.5f + c.dz});
        EXPECT_EQ(e->isSideUP, c.sideUp) << c.isMy << " dz " << c.dz;
        EXPECT_EQ(e->isMyCamp, c.myCamp) << c.isMy << " dz " << c.dz;
        e->DestroyPut(false);
    }
}

TEST(EnemyHalves, SoldiersFaceTheWallFromEitherSide) {
    Battle b;
    Enemy* below = b.Spawn(true, {2, 0, -5});
    // Also the player's soldier, so the facing is seen to depend on the side of the wall and not
    // on the camp.
    Enemy* above = b.Spawn(true, {2, 0, 5});
    EXPECT_GT(below->transform().Forward().z, 0.99f);
    EXPECT_LT(above->transform().Forward().z, -0.99f);
}

TEST(EnemyCrowd, CountsThePlayersSoldiersWithinHalfAUnit) {
    Battle b;
    Enemy* lone = b.Spawn(true, {-3, 0, -6});
    lone->SetAround();
    EXPECT_EQ(lone->mAround, 1) << "itself";

    Enemy* big = b.Spawn(true, {3, 0, -6}, true);
    big->SetAround();
    // Nobody else is near, so the count is 1 for itself, doubled to 2.
    EXPECT_EQ(big->mAround, 2) << "a big soldier counts its crowd twice";

    Enemy* near = b.Spawn(true, {-3.3f, 0, -6});
    Enemy* far = b.Spawn(true, {-3.6f, 0, -6});
    // The second call counts afresh: itself and the one at 0.3 make 2, where adding to the earlier
    // 1 would give 3.
    lone->SetAround();
    EXPECT_EQ(lone->mAround, 2) << "0.3 away counts, 0.6 away does not";
    (void)near;
    (void)far;

    Enemy* foe = b.Spawn(false, {-3, 0, 6});
    // A count of its own would give 1, so a remaining 4 shows that SetAround did nothing.
    foe->mAround = 4;
    foe->SetAround();
    EXPECT_EQ(foe->mAround, 4) << "the opponent's soldiers are left as they are";
}

// ---- ending ------------------------------------------------------------------------------------

TEST(EnemyEnding, WithEffectShowsMinusOneAndTheBurstWithoutItNothing) {
    Battle b;
    Enemy* quiet = b.Spawn(true, {-2, 0, -6});
    Enemy* loud = b.Spawn(false, {2, 0, 6});
    const uint64_t sounds = b.Sounds();
    quiet->DestroyPut(false);
    EXPECT_EQ(b.Sounds(), sounds);
    EXPECT_TRUE(quiet->gameObject().InPool());
    EXPECT_TRUE(b.Texts("-1").empty());
    EXPECT_FALSE(quiet->effectDestory->ActiveSelf());

    // Read before the ending, because afterwards the soldier's object belongs to the pool.
    const glm::vec3 at = loud->transform().Position();
    loud->DestroyPut(true);
    EXPECT_EQ(b.Sounds(), sounds + 1) << "\"EnemyOver\"";
    EXPECT_TRUE(loud->gameObject().InPool());
    EXPECT_TRUE(b.registry->ThenEnemyList.empty());
    auto texts = b.Texts("-1");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->_txtScore->Color(), b.game->GetPlayerColor(false));
    ASSERT_TRUE(loud->effectDestory->ActiveSelf());
    EXPECT_NEAR(glm::distance(loud->effectDestory->transform().Position(), at), 0.0f, 1e-4f);
    // The burst has to leave the soldier's hierarchy, or it would be hidden together with the
    // pooled soldier.
    EXPECT_EQ(loud->effectDestory->Parent(), nullptr) << "stays where the soldier fell";

    loud->DestroyPut(true);
    EXPECT_EQ(b.Texts("-1").size(), 1u) << "an ended soldier is not ended twice";
    EXPECT_EQ(b.Sounds(), sounds + 1);
}

TEST(EnemyEnding, OpposingSoldiersThatTouchBothDie) {
    Battle b;
    Enemy* mine = b.Spawn(true, {0, 0, -4});
    Enemy* intruder = b.Spawn(false, {0, 0, -2}); // in the player's half: they hunt each other
    // The bystanders stand in their own halves, far from the fight, and show that contact ends the
    // touching pair and nobody else.
    Enemy* bystanderMy = b.Spawn(true, {-4, 0, -8});
    Enemy* bystanderThen = b.Spawn(false, {4, 0, 8});
    // Stops at the first death, and the checks follow without another step, so both soldiers must
    // end within the same step.
    ASSERT_TRUE(b.RunUntil([&] { return !Battle::Live(mine) || !Battle::Live(intruder); }, 3.0));
    EXPECT_FALSE(Battle::Live(mine));
    EXPECT_FALSE(Battle::Live(intruder));
    EXPECT_EQ(b.registry->MyEnemyList, std::vector<Enemy*>{bystanderMy});
    EXPECT_EQ(b.registry->ThenEnemyList, std::vector<Enemy*>{bystanderThen});
    EXPECT_EQ(b.Texts("-1").size(), 2u);
}

TEST(EnemyEnding, DuringTheTutorialOnlyTheOpponentIsHiddenForTwoSeconds) {
    Battle b;
    b.game->mHelp = 11;
    Enemy* mine = b.Spawn(true, {0, 0, -4});
    Enemy* intruder = b.Spawn(false, {0, 0, -2});
    // ActiveSelf and not Live, because a hidden soldier is switched off without going back to the
    // pool.
    ASSERT_TRUE(b.RunUntil([&] { return !intruder->gameObject().ActiveSelf(); }, 3.0));
    const double hiddenAt = b.engine->Time();
    const Action state = intruder->mActionState;
    const glm::vec3 where = intruder->transform().Position();
    EXPECT_TRUE(Battle::Live(mine)) << "the player's soldier is unharmed";
    EXPECT_EQ(b.Texts("-1").size(), 1u);
    EXPECT_EQ(b.registry->ThenEnemyList, std::vector<Enemy*>{intruder}) << "still registered while hidden";
    b.game->isPause = true; // nothing moves; the delayed show runs anyway

    ASSERT_TRUE(b.RunUntil([&] { return intruder->gameObject().ActiveSelf(); }, 3.0));
    // The tolerance is a little more than one fixed step of 0.02 s, the finest the test can
    // observe.
    EXPECT_NEAR(b.engine->Time() - hiddenAt, 2.0, 0.03);
    EXPECT_EQ(intruder->mActionState, state) << "same state";
    // The animator's number is checked apart from mActionState, since a soldier that comes back
    // with the right state could still show the wrong pose.
    EXPECT_EQ(Battle::ActionInt(intruder), state == Action::Run ? 1 : 0) << "and the pose that shows it";
    EXPECT_NEAR(glm::distance(intruder->transform().Position(), where), 0.0f, 0.05f);
    EXPECT_EQ(b.registry->ThenEnemyList, std::vector<Enemy*>{intruder});
}

TEST(EnemyEnding, SoldiersOffTheBoardSinkAndEndEvenWhilePaused) {
    Battle b;
    // 0.6 beyond the edge of the ground, so nothing carries it; the second soldier stands on the
    // ground under the same pause for comparison.
    Enemy* off = b.Spawn(true, {b.game->MAP_WIDE + 0.6f, 0, -3});
    Enemy* on = b.Spawn(true, {0, 0, -3});
    b.game->isPause = true;
    ASSERT_TRUE(b.RunUntil([&] { return !Battle::Live(off); }, 1.0));
    EXPECT_EQ(b.Texts("-1").size(), 1u);
    EXPECT_EQ(b.registry->MyEnemyList, std::vector<Enemy*>{on});
    EXPECT_NEAR(on->transform().Position().z, -3.0f, 0.01f) << "the paused soldier on the board stays put";
    EXPECT_EQ(on->mActionState, Action::Idle);
}

TEST(EnemyEnding, ATutorialSoldierNeverRunsAndEndsAfterOneSecond) {
    Battle b;
    b.game->mHelp = 1;
    Enemy* e = b.Spawn(true, {0, 0, -5});
    // Stamped before the first step, while the soldier is still in Idle.
    e->_HelpID = 1;
    // 0.9 s and then 1.1 s in total bracket the one second; the usual Idle delay has long run out
    // by then, so staying in Idle is due to the stamp.
    b.RunSeconds(0.9);
    EXPECT_TRUE(Battle::Live(e));
    EXPECT_EQ(e->mActionState, Action::Idle);
    b.RunSeconds(0.2);
    EXPECT_FALSE(Battle::Live(e));
    EXPECT_EQ(b.Texts("-1").size(), 1u);
}

// ---- behaviour -----------------------------------------------------------------------------------

TEST(EnemyBehaviour, IdleHoldsDuringPauseAndRunsAtOnceAfterIt) {
    Battle b;
    b.game->isPause = true;
    Enemy* e = b.Spawn(true, {0, 0, -5});
    // Much longer than the Idle delay, so a single step after the pause is enough to start the
    // run.
    b.RunSeconds(1.0);
    EXPECT_EQ(e->mActionState, Action::Idle);
    EXPECT_EQ(Battle::ActionInt(e), 0);
    b.game->isPause = false;
    b.Step();
    EXPECT_EQ(e->mActionState, Action::Run) << "the delay ran from set-up";
    EXPECT_EQ(Battle::ActionInt(e), 1);
}

TEST(EnemyBehaviour, IdleIgnoresStateRequestsUntilItsDelayHasRun) {
    Battle b;
    Enemy* e = b.Spawn(true, {0, 0, -5});
    e->SetActionState(Action::Push);
    EXPECT_EQ(e->mActionState, Action::Idle);
    // The delay lies between 0.06 s and 0.12 s. The refused requests are dropped and not kept for
    // later, since after six steps the soldier is in Run and not in Push.
    b.Step(3); // 0.06 s
    e->SetActionState(Action::Push);
    EXPECT_EQ(e->mActionState, Action::Idle);
    b.Step(3);
    EXPECT_EQ(e->mActionState, Action::Run);
    e->SetActionState(Action::Push);
    EXPECT_EQ(e->mActionState, Action::Push);
}

TEST(EnemyBehaviour, MarchesToTheWallPushesItAndRunsAgainWhenItLosesIt) {
    Battle b;
    Enemy* e = b.Spawn(true, {1, 0, -4});
    ASSERT_TRUE(b.RunUntil([&] { return e->mActionState == Action::Push; }, 3.0));
    EXPECT_EQ(Battle::ActionInt(e), 2) << "pushing from its own half";
    // One pusher of power 1 gives the wall speed 1, so the half second below moves it by about
    // 0.5, well over the 0.3 asked for.
    EXPECT_FLOAT_EQ(b.wall->MoveSpeed(), 1.0f);
    b.RunSeconds(0.5);
    EXPECT_GT(b.WallZ(), 0.3f) << "the wall slides toward the opponent";

    // Pull the wall away: the soldier loses it, runs and marches on.
    b.PlaceWall(b.WallZ() + 3.0f);
    const float z = Battle::Z(e);
    ASSERT_TRUE(b.RunUntil([&] { return e->mActionState == Action::Run; }, 0.5));
    // The wall's speed is the sum over the pushers, so it falls to 0 as soon as the only one
    // leaves Push.
    EXPECT_FLOAT_EQ(b.wall->MoveSpeed(), 0.0f);
    b.RunSeconds(0.3);
    // 0.3 s at the march speed of 3 is about 0.9, so 0.5 leaves room for getting under way.
    EXPECT_GT(Battle::Z(e), z + 0.5f);
}

TEST(EnemyBehaviour, PushSpreadsThroughATouchingColumnOfComrades) {
    Battle b;
    std::vector<Enemy*> column;
    for (int i = 0; i < 4; ++i)
        column.push_back(b.Spawn(true, {0, 0, -1.5f - 0.6f * i}));
    // How far from the wall each one stood when it started pushing.
    std::vector<float> pushedAt(column.size(), -1.0f);
    ASSERT_TRUE(b.RunUntil(
        [&] {
            bool all = true;
            // Notes each soldier's distance only on the first step it is seen pushing; -1 means
            // not yet. Later steps must not overwrite it, because the column closes up on the
            // wall.
            for (size_t i = 0; i < column.size(); ++i) {
                if (column[i]->mActionState == Action::Push && pushedAt[i] < 0)
                    pushedAt[i] = b.WallZ() - Battle::Z(column[i]);
                all = all && pushedAt[i] >= 0;
            }
            return all;
        },
        4.0));
    // The front one touches the wall (its centre within the wall's half thickness plus its radius);
    // the others take the push from the comrade in front while a body or more away.
    EXPECT_LT(pushedAt[0], 1.0f);
    for (size_t i = 1; i < column.size(); ++i)
        EXPECT_GT(pushedAt[i], 1.05f) << "soldier " << i;
    // speedMax is 3, so the limit is 3 - 0.8 = 2.2, below the sum of 4.
    EXPECT_FLOAT_EQ(b.wall->MoveSpeed(), b.registry->speedMax - 0.8f) << "4 x 1 is limited to 2.2";
}

TEST(EnemyBehaviour, APlayersSoldierPushingFromTheFarSideShowsThreeAndDrawsTheWallToItself) {
    Battle b;
    Enemy* e = b.Spawn(true, {1, 0, 3});
    ASSERT_TRUE(b.RunUntil([&] { return e->mActionState == Action::Push; }, 3.0));
    EXPECT_TRUE(e->isSideUP);
    // The state is Push as before, but the pose depends on the half: 2 from its own, 3 from the
    // other.
    EXPECT_EQ(Battle::ActionInt(e), 3);
    // The direction comes from the sign of the power and not from the soldier's place, so the wall
    // moves toward +z here too, toward a soldier standing above it.
    EXPECT_GT(b.wall->MoveSpeed(), 0.0f);
    const float z = b.WallZ();
    b.RunSeconds(0.5);
    EXPECT_GT(b.WallZ(), z + 0.3f);
}

TEST(EnemyBehaviour, APusherAbroadGoesBackToFightingWhenADefenderStandsThere) {
    Battle b;
    Enemy* e = b.Spawn(true, {1, 0, 3});
    ASSERT_TRUE(b.RunUntil([&] { return e->mActionState == Action::Push; }, 3.0));
    Enemy* defender = b.Spawn(false, {-4, 0, 8});
    // A frozen soldier still counts as a defender because it stays in its camp's list.
    defender->isInGameUI = true; // keep it standing where it is
    b.Step();
    EXPECT_EQ(e->mActionState, Action::Run);
    // The first step only changes the state to Run; the target is read after the next one.
    b.Step();
    EXPECT_NEAR(glm::distance(e->_targetPosition, defender->transform().Position()), 0.0f, 0.05f);
}

TEST(EnemyBehaviour, TargetsRunningIntrudersFirstThenAnyInRegistryOrder) {
    Battle b;
    Enemy* hunter = b.Spawn(true, {-4, 0, -8});
    Enemy* idleIntruder = b.Spawn(false, {4, 0, -6});
    Enemy* runningIntruder = b.Spawn(false, {4, 0, -4});
    Enemy* secondRunner = b.Spawn(false, {3, 0, -4});
    Enemy* home = b.Spawn(false, {4, 0, 6});
    for (Enemy* f : {idleIntruder, runningIntruder, secondRunner, home})
        f->isInGameUI = true; // frozen
    // Written directly, because SetActionState ignores requests while a soldier is still in Idle.
    runningIntruder->mActionState = Action::Run;
    secondRunner->mActionState = Action::Run;
    home->mActionState = Action::Run;
    ASSERT_TRUE(b.RunUntil([&] { return hunter->mActionState == Action::Run; }, 0.5));
    b.Step();
    // Three rules meet here: a running intruder beats the idle one registered earlier, the first
    // of two runners wins, and a runner in its own half does not count.
    EXPECT_LT(glm::distance(hunter->_targetPosition, runningIntruder->transform().Position()), 1e-3f);

    runningIntruder->mActionState = Action::Idle;
    secondRunner->mActionState = Action::Idle;
    b.Step();
    EXPECT_LT(glm::distance(hunter->_targetPosition, idleIntruder->transform().Position()), 1e-3f)
        << "then the first intruder of any state";

    for (Enemy* f : {idleIntruder, runningIntruder, secondRunner})
        f->DestroyPut(false);
    const float z = Battle::Z(hunter);
    b.Step();
    // A zero vector stands for having no target.
    EXPECT_EQ(hunter->_targetPosition, glm::vec3(0.0f)) << "foes at home are not its business";
    EXPECT_GT(Battle::Z(hunter), z) << "so it marches";
}

TEST(EnemyBehaviour, ChasesTheLastPositionOfAFoeHiddenByTheTutorial) {
    Battle b;
    b.game->mHelp = 11;
    Enemy* hunter = b.Spawn(true, {-3, 0, -8});
    Enemy* intruder = b.Spawn(false, {3, 0, -3});
    intruder->isInGameUI = true;
    // Hides the intruder directly, with no contact needed. It stays hidden for two seconds, so the
    // 0.6 s chased below lie wholly within that time.
    intruder->HelpHid();
    const glm::vec3 last = intruder->transform().Position();
    const float before = glm::distance(hunter->transform().Position(), last);
    b.RunSeconds(0.6);
    EXPECT_EQ(hunter->_targetPosition, last);
    EXPECT_LT(glm::distance(hunter->transform().Position(), last), before - 1.0f);
}

// The step is one unit, with its direction set by camp: the player's soldier at 0.1 goes to -0.9,
// and the opponent's at -0.1 passes through the wall to 0.9.
TEST(EnemyBehaviour, ASoldierTooCloseToTheWallStepsBackTowardItsOwnEnd) {
    struct Case {
        bool isMy;
        float dz;
        float expectedDz;
    };
    // Moved whichever half it stood in, even through the wall.
    const std::vector<Case> cases = {
        {true, 0.1f, -0.9f}, {true, -0.15f, -1.15f}, {false, -0.1f, 0.9f}, {false, 0.19f, 1.19f}};
    for (const Case& c : cases) {
        // A new Battle for each case puts the wall back at its starting place, so c.dz can serve
        // directly as the soldier's z.
        Battle b;
        b.game->isPause = true;
        Enemy* e = b.Spawn(c.isMy, {2, 0, c.dz});
        b.game->isPause = false;
        b.Step();
        // The idle soldier does not march this step, so only the rescue moved it.
        EXPECT_NEAR(Battle::Z(e) - b.WallZ(), c.expectedDz, 0.02f) << c.isMy << " " << c.dz;
    }
}

TEST(EnemyBehaviour, FastKnocksAreCappedToHalfTheMarchSpeed) {
    Battle b;
    Enemy* e = b.Spawn(true, {0, 0, -6});
    // Only z is beyond the limit of 3: -9 becomes -1.5. The vertical 2 is under it and has to be
    // cleared all the same.
    e->_rigidbody->SetVelocity({0.5f, 2.0f, -9.0f});
    b.Step();
    const glm::vec3 v = e->_rigidbody->Velocity();
    // The range from -1.5 to -1.2 allows for what the physics takes off the capped speed within
    // the same step.
    EXPECT_LT(v.z, -1.2f);
    EXPECT_GE(v.z, -1.5f) << "above 3 drops to 1.5, keeping the sign";
    EXPECT_LT(std::fabs(v.y), 0.25f) << "and the vertical velocity is cleared";
}
