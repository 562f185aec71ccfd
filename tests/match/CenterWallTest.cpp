/*
 * Checks how the centre wall gets its speed from the soldiers and what happens when it reaches an
 * end zone. The speed is the sum of the pushing soldiers' powers, with the opponents counting
 * against the player, held within 2.2 either way; the wall then moves by it at each step. At nine
 * units from the middle the game pauses, the winning side's pushers celebrate, and the result menu
 * opens two seconds later. Some tests fix the soldiers' states or place the wall by hand, others
 * let soldiers walk up and push.
 */
#include "../units/EnemyFixture.h"

#include <gtest/gtest.h>

using namespace soldier_test;

namespace {

// Soldiers that stand still in a given state: the wall's sum reads only states and powers.
Enemy* Pusher(Battle& b, bool isMy, float power, Action state, float x) {
    (isMy ? b.game->P_My : b.game->P_Then).mPower = power;
    // The side's power is set above, before the spawn, so that the new soldier takes it. The
    // player's soldiers stand at negative z and the opponents at positive z.
    Enemy* e = b.Spawn(isMy, {x, 0, isMy ? -6.0f : 6.0f});
    e->isInGameUI = true;
    e->mActionState = state;
    return e;
}

} // namespace

TEST(CenterWallSpeed, SumsThePushersPowersAndClampsToTheLimit) {
    struct Side {
        int count;
        float power;
        Action state;
    };
    struct Case {
        const char* what;
        Side mine, theirs;
        float speed;
    };
    // Three against one gives 3 - 1 = 2, below the limit. Five give 5, cut to 2.2, and four
    // opponents of 1.5 give -6, cut to -2.2. Soldiers who run, idle or celebrate add nothing,
    // however strong they are.
    const std::vector<Case> cases = {
        {"nobody pushing", {3, 1, Action::Run}, {2, 1, Action::Idle}, 0.0f},
        {"three against one", {3, 1, Action::Push}, {1, 1, Action::Push}, 2.0f},
        {"five limited", {5, 1, Action::Push}, {0, 1, Action::Push}, 2.2f},
        {"exactly the limit", {1, 2.2f, Action::Push}, {0, 1, Action::Push}, 2.2f},
        {"losing side limited", {0, 1, Action::Push}, {4, 1.5f, Action::Push}, -2.2f},
        {"equal powers", {2, 1.5f, Action::Push}, {3, 1.0f, Action::Push}, 0.0f},
        {"winners do not push", {3, 1, Action::Win}, {1, 1, Action::Push}, -1.0f},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because soldiers of an earlier one would still count in the
        // sum.
        Battle b;
        for (int i = 0; i < c.mine.count; ++i)
            Pusher(b, true, c.mine.power, c.mine.state, -4.0f + i);
        for (int i = 0; i < c.theirs.count; ++i)
            Pusher(b, false, c.theirs.power, c.theirs.state, -4.0f + i);
        // Asks for the sum directly and takes no step, so the wall hasn't moved and the soldiers'
        // states are as they were set.
        b.wall->SetMoveSpeed();
        EXPECT_NEAR(b.wall->MoveSpeed(), c.speed, 1e-5f) << c.what;
    }
}

TEST(CenterWallSpeed, StandsStillWithNoPusherAndShowsItsDustOnlyWhileMoving) {
    Battle b;
    b.RunSeconds(0.5);
    EXPECT_EQ(b.WallZ(), 0.0f);
    EXPECT_FALSE(b.wall->_effectMove->ActiveSelf());
    // A speed of -1 over one step of 0.02 seconds moves the wall by -0.02, towards the player's
    // side.
    b.wall->SetSpeed(-1.0f);
    b.Step();
    EXPECT_TRUE(b.wall->_effectMove->ActiveSelf());
    EXPECT_NEAR(b.WallZ(), -0.02f, 1e-5f);
    b.wall->SetSpeed(0.0f);
    b.Step();
    EXPECT_FALSE(b.wall->_effectMove->ActiveSelf());
}

TEST(CenterWallSpeed, TheTutorialFreezesTheSpeedWhateverTheSoldiersDo) {
    Battle b;
    b.game->mHelp = 1;
    Enemy* e = b.Spawn(true, {0, 0, -3});
    // The soldier has to be pushing before the freeze can be judged; otherwise a speed of zero
    // would prove nothing.
    ASSERT_TRUE(b.RunUntil([&] { return e->mActionState == Action::Push; }, 3.0));
    b.RunSeconds(0.5);
    EXPECT_EQ(b.wall->MoveSpeed(), 0.0f);
    EXPECT_EQ(b.WallZ(), 0.0f);

    // The player closes the tutorial: the next request from a pusher brings the speed up to date.
    b.game->mHelp = 0;
    // The speed isn't restored by clearing the flag itself but by the pusher's next request, hence
    // the steps. One soldier of power 1 gives a speed of 1.
    b.Step(2);
    EXPECT_FLOAT_EQ(b.wall->MoveSpeed(), 1.0f);
}

TEST(CenterWallSpeed, ProgressIsTheShareOfTheWayToTheEndZone) {
    Battle b;
    // The way to an end zone is 9 long, so 4.5 gives 0.5. The sign shows the side: -9 gives -1,
    // the opponents' end.
    for (auto [z, prop] : std::vector<std::pair<float, float>>{{0, 0}, {4.5f, 0.5f}, {-9, -1}, {9, 1}}) {
        b.PlaceWall(z);
        EXPECT_FLOAT_EQ(b.wall->GetLongProp(), prop) << z;
    }
}

TEST(CenterWallEnd, WinsAtExactlyTheEndZoneAndOpensTheResultTwoSecondsLaterWhilePaused) {
    Battle b;
    Enemy* pusher = b.Spawn(true, {-2, 0, 6});
    Enemy* idle = b.Spawn(true, {2, 0, 6});
    Enemy* foe = b.Spawn(false, {0, 0, 9.5f});
    b.RunSeconds(0.2);
    // Three states are compared at the end: a pusher who must celebrate, an idle soldier who must
    // not, and an opponent who must stay as he is. They are set after the short run, which could
    // have changed them.
    pusher->mActionState = Action::Push;
    idle->mActionState = Action::Idle;
    foe->mActionState = Action::Run;
    for (Enemy* e : {pusher, idle, foe})
        e->isInGameUI = true;

    // The end zone starts at 10 - 1 = 9, so this puts the wall at 8.9999 to show that the match
    // doesn't end early.
    b.PlaceWall(b.game->MAP_HIGHT - 1.0f - 1e-4f);
    b.Step();
    ASSERT_FALSE(b.game->isPause) << "just short of 9 is still playing";
    // Taken just before the end, so the count below shows that reaching it plays exactly one
    // sound.
    const uint64_t sounds = b.Sounds();
    b.PlaceWall(b.game->MAP_HIGHT - 1.0f);
    b.Step();
    EXPECT_TRUE(b.game->isPause);
    EXPECT_EQ(b.Sounds(), sounds + 1) << "\"GameSuccess\"";
    EXPECT_TRUE(b.wall->_effectSuccess->ActiveSelf());
    EXPECT_EQ(pusher->mActionState, Action::Win);
    EXPECT_EQ(Battle::ActionInt(pusher), 4);
    EXPECT_EQ(idle->mActionState, Action::Idle) << "a soldier still idle at the end stays idle";
    EXPECT_EQ(foe->mActionState, Action::Run);

    // The waits add up with the step that ended the match: 0.02 + 0.6 + 1.3 = 1.92 seconds, when
    // the menu must not have changed yet, and 0.15 more makes 2.07, when it must have. The menu's
    // delay and the camera's move therefore run on during the pause.
    b.RunSeconds(0.6);
    const bb::Transform& camera = b.game->cameraGame->transform();
    EXPECT_NEAR(glm::distance(camera.LocalPosition(), glm::vec3(0, 8, -2)), 0.0f, 1e-3f);
    EXPECT_NEAR(camera.LocalEulerAngles().x, 40.0f, 0.1f);
    b.RunSeconds(1.3);
    EXPECT_EQ(b.menus->mMenuIndex, UIManager::EnumMenu::Start);
    b.RunSeconds(0.15);
    EXPECT_EQ(b.menus->mMenuIndex, UIManager::EnumMenu::Win);
    EXPECT_EQ(b.WallZ(), b.game->MAP_HIGHT - 1.0f) << "the pause holds the wall";
}

TEST(CenterWallEnd, LosesAtExactlyMinusNineAndTheOpponentWins) {
    Battle b;
    Enemy* mine = b.Spawn(true, {-2, 0, -5});
    Enemy* foe = b.Spawn(false, {2, 0, 5});
    b.RunSeconds(0.2);
    for (Enemy* e : {mine, foe}) {
        e->isInGameUI = true;
        e->mActionState = Action::Push;
    }
    // The mirror of the win: at -9 it is the opponents' pusher who celebrates, while the player's
    // keeps the state he had.
    b.PlaceWall(-(b.game->MAP_HIGHT - 1.0f));
    b.Step();
    EXPECT_TRUE(b.game->isPause);
    EXPECT_FALSE(b.wall->_effectSuccess->ActiveSelf());
    EXPECT_EQ(foe->mActionState, Action::Win);
    EXPECT_EQ(mine->mActionState, Action::Push);
    b.RunSeconds(0.6);
    // After a loss the camera goes to z = -16, where a win takes it to -2; the height is the same.
    EXPECT_NEAR(glm::distance(b.game->cameraGame->transform().LocalPosition(), glm::vec3(0, 8, -16)), 0.0f, 1e-3f);
    b.RunSeconds(1.3);
    EXPECT_EQ(b.menus->mMenuIndex, UIManager::EnumMenu::Start);
    b.RunSeconds(0.15);
    EXPECT_EQ(b.menus->mMenuIndex, UIManager::EnumMenu::Failed);
}

TEST(CenterWallEnd, PushersCarryTheWallToTheEndAndStopPushingThere) {
    Battle b;
    std::vector<Enemy*> column;
    for (int i = 0; i < 3; ++i)
        column.push_back(b.Spawn(true, {-1.0f + i, 0, -1.0f}));
    // Three soldiers of power 1 exceed the limit, so the wall goes at 2.2 and needs a little over
    // four seconds for its nine units. The 20 seconds leave ample time for the walk up to it.
    ASSERT_TRUE(b.RunUntil([&] { return b.game->isPause; }, 20.0)) << "three pushers carry the wall to the end";
    for (Enemy* e : column)
        EXPECT_EQ(e->mActionState, Action::Win);
    EXPECT_EQ(b.wall->MoveSpeed(), 0.0f) << "entering Win recomputed the sum without them";
    // The wall moves in whole steps of up to 2.2 * 0.02 = 0.044, so it may stop slightly past the
    // end zone's edge rather than on it.
    EXPECT_GE(b.WallZ(), b.game->MAP_HIGHT - 1.0f);
    b.RunSeconds(2.1);
    EXPECT_EQ(b.menus->mMenuIndex, UIManager::EnumMenu::Win);
}
