#include "../match/DiceBoard.h"

#include "game/data/OnceData.h"
#include "game/match/CenterWall.h"
#include "game/match/DiceToss.h"
#include "game/units/DJ.h"
#include "game/units/DJManager.h"
#include "game/units/RobotPlayer.h"

#include <random>

using namespace dice_testing;
using Tag = RobotPlayer::EnumSeekTag;
using State = DicePlayer::EnumDiceState;

namespace {

class RobotBoard : public DiceBoard {
protected:
    void SetUp() override {
        DiceBoard::SetUp();
        OnceData::Instance()._SaveData.Level = 3;
        // The start-screen line-up is listed as the player's; these tests place their own soldiers.
        while (!Soldiers(true).empty())
            Soldiers(true).back()->DestroyPut(false);
    }
    RobotPlayer& Robot() { return *RobotPlayer::Instance; }
    Enemy* SoldierAt(bool isMy, float x, float z, bool big = false) {
        bb::GameObject* obj = engine->pool().Spawn(Game().enemyPrefab, {x, 0, z}, glm::quat(1, 0, 0, 0));
        Enemy* e = obj->GetComponent<Enemy>();
        e->SetIsMy(isMy, big, -1);
        return e;
    }
    DJ* PadAt(float x, float z) {
        bb::GameObject* obj = engine->pool().Spawn(DJManager::Instance->DJPrefab, {x, 0, z}, glm::quat(1, 0, 0, 0));
        DJ* pad = obj->GetComponent<DJ>();
        pad->Init(DJ::EnumDJType::toBig);
        return pad;
    }
    // Runs until the AI has released its die (or the time is up); the die it threw.
    DicePlayer* NextThrow(double maxSeconds = 8.0) {
        DicePlayer* die = Hand(false);
        RunUntil([&] { return die->mState != State::Wait && die->mState != State::Aim; }, maxSeconds);
        return die;
    }
    static bool Near(const glm::vec3& a, const glm::vec3& b, float tol = 1e-3f) { return glm::distance(a, b) < tol; }
};

} // namespace

TEST_F(RobotBoard, NeverThrowsInTheTutorialMatches) {
    Robot().SetDiff(4);
    for (int level : {0, 1, 2}) {
        OnceData::Instance()._SaveData.Level = level;
        DicePlayer* die = NextThrow(6.0);
        EXPECT_EQ(die->mState, State::Wait) << "Level " << level;
        EXPECT_EQ(Robot().mState, RobotPlayer::EnumState::Sleep);
    }
}

TEST_F(RobotBoard, DifficultyDrawsSlowerTimingsAtTheBottomAndFasterAtTheTop) {
    const int top = static_cast<int>(Robot().DiffAIList.size()) - 1;
    for (int i = 0; i < 200; ++i) {
        Robot().SetDiff(0);
        EXPECT_EQ(Robot().AimTagRandom, Robot().DiffAIList[0]);
        EXPECT_GE(Robot().AimTime, 1.1f - 1e-4f);
        EXPECT_LE(Robot().AimTime, 2.0f + 1e-4f);
        EXPECT_GE(Robot().AimSpeed, 8.0f - 1e-4f);
        EXPECT_LE(Robot().AimSpeed, 14.5f + 1e-4f);
        Robot().SetDiff(top);
        EXPECT_GE(Robot().AimTime, 0.1f - 1e-4f);
        EXPECT_LE(Robot().AimTime, 1.0f + 1e-4f);
        EXPECT_GE(Robot().AimSpeed, 13.0f - 1e-4f);
        // Two decimals: trunc(x * 100) / 100.
        EXPECT_NEAR(Robot().AimSpeed * 100.0f, std::round(Robot().AimSpeed * 100.0f), 1e-2f);
    }
}

TEST_F(RobotBoard, RandomSettingDecidesHowOftenAThrowGoesToARandomPoint) {
    const Enemy* soldier = SoldierAt(true, 2, -6);
    for (const auto& [setting, randomThrows] : {std::pair{100, 4}, {0, 0}}) {
        Robot().DiffAIList = {setting, setting};
        Robot().SetDiff(1);
        int random = 0;
        for (int i = 0; i < 4; ++i) {
            DicePlayer* die = NextThrow();
            ASSERT_TRUE(die->mState == State::Fire || die->mState == State::Move) << "setting " << setting;
            if (Robot().mSeekTag == Tag::RandomEnd) {
                ++random;
                // The point drawn once and kept until the release.
                EXPECT_TRUE(Near(die->EndPoint(), Robot()._randomSeekPoint, 1e-3f));
                const glm::vec3 p = Robot()._randomSeekPoint;
                EXPECT_LE(std::fabs(p.x), Game().MAP_WIDE - 1 + 1e-4f);
            } else {
                // At the player's soldier, which marches on meanwhile.
                EXPECT_EQ(Robot().mSeekTag, Tag::CampEnemy);
                glm::vec3 at = soldier->transform().Position();
                at.y = 0;
                EXPECT_LT(glm::distance(die->EndPoint(), at), 2.0f);
            }
            Run(1.1); // the hand is freed a second after the launch
            die->DestroyPut();
        }
        EXPECT_EQ(random, randomThrows) << "setting " << setting;
    }
}

TEST_F(RobotBoard, TargetSearch) {
    RobotPlayer& r = Robot();
    r.AimTagRandom = 0;

    // No player soldiers and no pads: the board origin.
    r.mSeekTag = Tag::CampEnemy;
    EXPECT_EQ(r.SeekTagVector(), glm::vec3(0.0f));
    EXPECT_EQ(r.mSeekTag, Tag::CampEnemy);

    // No soldiers but a pad: the next search goes for the pad nearest the opponent's end, short of it.
    PadAt(-2, -3);
    DJ* far = PadAt(3, 5);
    EXPECT_EQ(r.SeekTagVector(), glm::vec3(0.0f));
    EXPECT_EQ(r.mSeekTag, Tag::DJ);
    EXPECT_EQ(r.BubbleSortDJ(DJManager::Instance->DJList), far);
    const glm::vec3 fp = far->transform().Position();
    // Short of it by the die's usual roll, seen from the opponent's end while no die is in hand.
    const glm::vec3 aim = r.SeekTagVector();
    EXPECT_NEAR(glm::distance(aim, glm::vec3(fp.x, 0, fp.z)), DiceToss::kRollOn, 1e-4f);
    EXPECT_GT(aim.z, fp.z);

    // The player's soldiers in their own half: the least crowded, the earliest on a tie.
    Enemy* crowdA = SoldierAt(true, -2, -5);
    SoldierAt(true, -2.2f, -5.1f);
    Enemy* lone = SoldierAt(true, 3, -4);
    Enemy* lone2 = SoldierAt(true, 1, -7);
    engine->StepHeadless();
    r.mSeekTag = Tag::CampEnemy;
    const glm::vec3 target = r.SeekTagVector();
    EXPECT_TRUE(Near(target, {lone->transform().Position().x, 0, lone->transform().Position().z}));
    EXPECT_EQ(crowdA->mAround, 2);
    EXPECT_EQ(lone2->mAround, 1);

    // The wall moving toward the player with a pad on the board: a pad throw instead.
    CenterWall::Instance->SetSpeed(-1);
    r.mSeekTag = Tag::CampEnemy;
    EXPECT_EQ(r.SeekTagVector(), glm::vec3(0.0f));
    EXPECT_EQ(r.mSeekTag, Tag::DJ);
    CenterWall::Instance->SetSpeed(0);

    // Intruders in the opponent's half while the wall is close to the opponent's end come first.
    Enemy* intruder = SoldierAt(true, -1, 9.5f);
    CenterWall::Instance->transform().SetPosition({0, 0, 8});
    engine->StepHeadless();
    r.mSeekTag = Tag::CampEnemy;
    const glm::vec3 ip = intruder->transform().Position();
    EXPECT_TRUE(Near(r.SeekTagVector(), {ip.x, 0, ip.z}));
    CenterWall::Instance->transform().SetPosition({0, 0, 0});

    // Following the player's aim, one unit beyond it.
    r.mSeekTag = Tag::Dice;
    r.mDiceVector = {1, 0, -3};
    EXPECT_EQ(r.SeekTagVector(), glm::vec3(1, 0, -2));
    r.mDiceVector = glm::vec3(0.0f);
    EXPECT_EQ(r.SeekTagVector(), glm::vec3(0, 0, 1));
}

TEST_F(RobotBoard, TopLevelSwitchesToThePlayersAimAndTheBottomLevelNever) {
    SoldierAt(true, 2, -6);
    for (const auto& [setting, follows] : {std::pair{-1, true}, {85, false}}) {
        Robot().AimTagRandom = setting;
        int followed = 0;
        for (int i = 0; i < 40; ++i) {
            Robot().mSeekTag = Tag::CampEnemy;
            Robot().SeekTagVector();
            followed += Robot().mSeekTag == Tag::Dice;
        }
        if (follows)
            EXPECT_GT(followed, 30);
        else
            EXPECT_EQ(followed, 0);
    }
}

TEST_F(RobotBoard, RefusedThrowLeavesTheDieInHandAndTheAiTakesItAgain) {
    Robot().DiffAIList = {0, 0};
    Robot().SetDiff(1);
    // The only player's soldier stands right under the opponent's turret: inside the dead zone.
    const glm::vec3 turret = Game().p2Trans->towerTran->Position();
    SoldierAt(true, turret.x, Game().MAP_HIGHT - 1.2f);
    CenterWall::Instance->transform().SetPosition({0, 0, 9.5f}); // so that soldier is in the player's half
    DicePlayer* die = Hand(false);
    die->setInit(false, {0, 0, Game().MAP_HIGHT - 1});
    Side(false)._DiceList.clear();
    die->gameObject().SetActive(true);
    Run(6.0);
    EXPECT_NE(die->mState, State::Fire);
    EXPECT_NE(die->mState, State::Move);
    EXPECT_EQ(Side(false)._Dice, die);
}

// A pad throw comes to rest on its pad: over many throws at pads all over the board (spots the
// opponent's die can reach), at least seven in ten claim it.
TEST_F(RobotBoard, PadThrowsClaimTheirPad) {
    Robot().AimTagRandom = 0; // no throw turned random: with no player soldiers every throw is for the pad
    std::mt19937 pick(11);
    std::uniform_real_distribution<float> across(-4.0f, 4.0f), along(-8.0f, 6.0f);
    int thrown = 0, claimed = 0;
    for (int i = 0; i < 60; ++i) {
        DJ* pad = PadAt(across(pick), along(pick));
        DicePlayer* die = NextThrow();
        ASSERT_EQ(Robot().mSeekTag, Tag::DJ);
        ASSERT_EQ(die->mState, State::Move) << "thrown";
        ++thrown;
        ASSERT_TRUE(RunUntil([&] { return die->mState == State::Stop; }, 8.0));
        if (pad->GetTriggerObject() == die) ++claimed;
        Run(0.1); // the payoff
        while (!Soldiers(false).empty())
            Soldiers(false).back()->DestroyPut(false);
        while (!DJManager::Instance->DJList.empty())
            DJManager::Instance->DJList.back()->DestroyPut();
    }
    EXPECT_GE(claimed * 10, thrown * 7) << claimed << " of " << thrown;
    std::printf("pad throws claimed %d of %d\n", claimed, thrown);
}
