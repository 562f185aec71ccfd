/*
 * Steps a match board headless and checks how a tower makes and queues dice, pauses, aims and
 * takes its camp's look. The cool-down tests place _cdTime relative to the engine clock, let steps
 * run, then read the result from the fill of _cdImage and from Side(true)._DiceList. They call
 * HoldHand before the timer matters, so that list length alone tells whether a die was made.
 */
#include "DiceBoard.h"

#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"

using namespace dice_testing;

namespace {

class TowerBoard : public DiceBoard {
protected:
    Tower& Mine() { return *Game().p1Trans; }
    // The hand is taken (never thrown), so the queue only grows.
    void HoldHand() { Hand(true); }
    void Queue(int n) {
        for (int i = 0; i < n; ++i)
            Mine().AddPlayer(true);
    }
};

} // namespace

TEST_F(TowerBoard, MakesADieWhenMoreThanTheCoolDownHasPassedAndShowsItFilling) {
    HoldHand();
    Mine()._cdTime = engine->Time();
    Run(2.5);
    EXPECT_NEAR(Mine()._cdImage->FillAmount(), 0.5f, 0.01f);
    EXPECT_TRUE(Side(true)._DiceList.empty());
    // 2.5 + 2.46 = 4.96 s is just short of the 5 s cool-down and the next 0.06 s makes 5.02, so
    // the two checks bracket the moment the die appears.
    Run(2.46);
    EXPECT_TRUE(Side(true)._DiceList.empty());
    Run(0.06);
    ASSERT_EQ(Side(true)._DiceList.size(), 1u);
    DicePlayer* die = Side(true)._DiceList[0];
    EXPECT_FALSE(die->gameObject().ActiveSelf()) << "queued hidden";
    const glm::vec3 turret = Mine().towerTran->Position();
    EXPECT_EQ(die->transform().Position(), glm::vec3(turret.x, 1, turret.z));
    EXPECT_TRUE(die->isMy);
    engine->StepHeadless();
    EXPECT_LT(Mine()._cdImage->FillAmount(), 0.02f) << "the cool-down starts over";
}

TEST_F(TowerBoard, FullQueueLosesTheDieOfThatCycle) {
    // Four queued leaves room for one more; five is full, so the count stays at 5. Both cases
    // share one board, hence the clear at the top of the loop.
    for (const auto& [queued, after] : {std::pair{4, 5}, {5, 5}}) {
        Side(true)._DiceList.clear();
        HoldHand();
        Queue(queued);
        ASSERT_EQ(static_cast<int>(Side(true)._DiceList.size()), queued);
        Mine()._cdTime = engine->Time() - 5.0;
        engine->StepHeadless();
        EXPECT_EQ(static_cast<int>(Side(true)._DiceList.size()), after);
        // A timer that had not restarted would be about 5 s off, far outside this tolerance.
        EXPECT_NEAR(Mine()._cdTime, engine->FixedTime(), 0.021) << "the timer restarted either way";
    }
}

TEST_F(TowerBoard, PausedMatchFreezesTheCoolDown) {
    HoldHand();
    // Starts 4 s into the 5 s cool-down, so the 3 s pause carries the clock past its end.
    Mine()._cdTime = engine->Time() - 4.0;
    engine->StepHeadless();
    const float fill = Mine()._cdImage->FillAmount();
    Game().isPause = true;
    Run(3.0);
    EXPECT_FLOAT_EQ(Mine()._cdImage->FillAmount(), fill);
    EXPECT_TRUE(Side(true)._DiceList.empty());
    Game().isPause = false;
    engine->StepHeadless();
    EXPECT_EQ(Side(true)._DiceList.size(), 1u) << "a pause longer than the cool-down gives a die at once";
}

TEST_F(TowerBoard, FiringPoseKeepsTheAimAndRestResetsTheTurret) {
    for (Tower* tower : {Game().p1Trans, Game().p2Trans}) {
        DicePlayer* die = Hand(tower->isMy);
        die->SetKeyDown({3, 0, 0});
        engine->StepHeadless();
        const glm::quat aimed = tower->towerTran->Rotation();
        EXPECT_GT(std::fabs(glm::eulerAngles(aimed).y), 0.1f) << "the aim turned it";
        tower->SetFire(true);
        EXPECT_TRUE(tower->_animator->GetBool("Fire"));
        EXPECT_EQ(tower->towerTran->Rotation(), aimed);
        tower->SetFire(false);
        EXPECT_FALSE(tower->_animator->GetBool("Fire"));
        const glm::quat rest = bb::Transform::Euler(tower->isMy ? glm::vec3(0) : glm::vec3(0, 180, 0));
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
        EXPECT_NEAR(std::fabs(glm::dot(tower->towerTran->Rotation(), rest)), 1.0f, 1e-5f);
    }
}

TEST_F(TowerBoard, CampColoursReachTheBodyAndTheCoolDownImage) {
    for (Tower* tower : {Game().p1Trans, Game().p2Trans}) {
        tower->SetColor();
        EXPECT_EQ(tower->_renderer->GetMaterial(), Game().GetPlayerMaterial(tower->isMy));
        EXPECT_EQ(tower->_cdImage->Color(), Game().GetPlayerColor(tower->isMy));
    }
}
