/*
 * Drives the pads on a headless board: when the manager adds them, how one is kept on the board
 * and grows in, how it takes the colour of a die inside it, and when the tutorial pad appears.
 * PadBoard extends DiceBoard with helpers that spawn a pad by hand and put a die into its volume.
 * The tests work on the shared manager and game objects, and much of what they check appears only
 * once the engine has stepped, so they set state, step, then read.
 */
#include "../match/DiceBoard.h"

#include "engine/ui/Image.h"
#include "game/data/OnceData.h"
#include "game/units/DJ.h"
#include "game/units/DJManager.h"

using namespace dice_testing;

namespace {

class PadBoard : public DiceBoard {
protected:
    DJManager& Pads() { return *DJManager::Instance; }
    // Goes straight to the pool, so no spawn interval has to pass. The pad's position is already
    // corrected for the board edge when this returns.
    DJ* PadAt(DJ::EnumDJType type, float x, float z) {
        bb::GameObject* obj = engine->pool().Spawn(Pads().DJPrefab, {x, 0, z}, glm::quat(1, 0, 0, 0));
        DJ* pad = obj->GetComponent<DJ>();
        pad->Init(type);
        return pad;
    }
    // A die of the camp lying inside the pad's volume (in Move, marker shown: never settling).
    DicePlayer* DieIn(bool isMy, const glm::vec3& at) {
        DicePlayer* die = Hand(isMy);
        die->rigidbody->SetKinematic(false);
        die->transform().SetPosition({at.x, DicePlayer::kRestHeight, at.z});
        die->mState = DicePlayer::EnumDiceState::Move;
        die->SetVisibleLine(true);
        // The pad learns of the die through the physics, so one step must pass before a caller can
        // read its colour.
        engine->StepHeadless();
        return die;
    }
    bool Highlighted(const DJ* pad) { return pad->ImEffect->gameObject().ActiveSelf(); }
};

} // namespace

TEST_F(PadBoard, SpawnsEveryIntervalAtMostFourAndNoneWhileDisabledOrPaused) {
    Pads().SleepTime = 0;
    Run(3.0);
    EXPECT_TRUE(Pads().DJList.empty());

    Pads().SleepTime = 1;
    // Starts the interval at this moment, whatever the part with SleepTime 0 left in the timer.
    Pads()._lastTime = engine->Time();
    Game().isPause = true;
    Run(2.0);
    EXPECT_TRUE(Pads().DJList.empty());
    Game().isPause = false;
    // Two seconds of pause cover two intervals of 1, yet the first step afterwards adds one pad,
    // not two.
    engine->StepHeadless();
    EXPECT_EQ(Pads().DJList.size(), 1u) << "the timer kept counting during the pause";
    Run(3.1);
    EXPECT_EQ(Pads().DJList.size(), 4u);
    // The fifth pad falls due during the next run, so the timer should be stamped about a second
    // from now although the list does not grow.
    const double skipped = engine->Time() + 1.0;
    Run(1.1);
    EXPECT_EQ(Pads().DJList.size(), 4u) << "a fifth is skipped";
    EXPECT_NEAR(Pads()._lastTime, skipped, 0.06) << "and the interval starts over";
    for (const DJ* pad : Pads().DJList) {
        const glm::vec3 p = pad->transform().Position();
        EXPECT_LE(std::fabs(p.x) + 0.5f * pad->_defultScale.x, Game().MAP_WIDE + 1e-4f);
        EXPECT_LE(std::fabs(p.z) + 0.5f * pad->_defultScale.z, Game().MAP_HIGHT + 1e-4f);
        EXPECT_GE(p.z, 1 - Game().MAP_HIGHT);
    }
}

TEST_F(PadBoard, PadBeyondTheEdgeEndsFlushWithItAndPopsUp) {
    // The centre at z -9.95 is still inside the edge at -10, but half the pad would hang over it,
    // so z is corrected as well.
    DJ* pad = PadAt(DJ::EnumDJType::toBig, 5.9f, -9.95f);
    const glm::vec3 p = pad->transform().Position();
    EXPECT_NEAR(p.x, Game().MAP_WIDE - 0.5f * pad->_defultScale.x, 1e-4f);
    EXPECT_NEAR(p.z, -(Game().MAP_HIGHT - 0.5f * pad->_defultScale.z), 1e-4f);
    EXPECT_EQ(pad->transform().LocalScale(), glm::vec3(0.0f));
    Run(0.3);
    EXPECT_EQ(pad->transform().LocalScale(), pad->_defultScale);
    EXPECT_TRUE(pad->ImageBig->ActiveSelf());
    EXPECT_FALSE(pad->Imagex2->ActiveSelf());
    EXPECT_EQ(pad->ImBg->Color(), glm::vec4(1.0f));
    EXPECT_FALSE(Highlighted(pad));
}

TEST_F(PadBoard, PadShowsTheColourOfTheLastDieStillInside) {
    DJ* pad = PadAt(DJ::EnumDJType::toDouble, 0, 3);
    Run(0.3);
    const glm::vec4 mine = Game().GetPlayerColor(true), theirs = Game().GetPlayerColor(false);
    ASSERT_NE(mine, theirs);
    DicePlayer* first = DieIn(true, {-0.4f, 0, 3});
    EXPECT_TRUE(Highlighted(pad));
    EXPECT_EQ(pad->ImBg->Color(), mine);
    DicePlayer* later = DieIn(false, {0.45f, 0, 3});
    EXPECT_EQ(pad->GetTriggerObject(), later);
    EXPECT_EQ(pad->ImBg->Color(), theirs);
    EXPECT_EQ(pad->ImEffect->Color(), theirs);
    later->DestroyPut(); // leaves the volume
    engine->StepHeadless();
    // The pad falls back to the earlier die, so it must remember each die inside and not just the
    // latest.
    EXPECT_EQ(pad->GetTriggerObject(), first);
    EXPECT_EQ(pad->ImBg->Color(), mine);
    first->DestroyPut();
    engine->StepHeadless();
    EXPECT_EQ(pad->GetTriggerObject(), nullptr);
    EXPECT_FALSE(Highlighted(pad));
    EXPECT_EQ(pad->ImBg->Color(), glm::vec4(1.0f));
}

TEST_F(PadBoard, TutorialPadOnlyInTheThirdTutorialMatchAndBackOneSecondAfterItIsClaimed) {
    for (int level : {0, 1, 3}) {
        // Level counts from 0, so the third match is Level 2.
        OnceData::Instance()._SaveData.Level = level;
        Pads().HelpDJ();
        EXPECT_TRUE(Pads().DJList.empty()) << "Level " << level;
    }
    OnceData::Instance()._SaveData.Level = 2;
    Pads().HelpDJ();
    ASSERT_EQ(Pads().DJList.size(), 1u);
    DJ* pad = Pads().DJList[0];
    EXPECT_EQ(pad->transform().Position(), glm::vec3(0, 0, -0.2f * Game().MAP_HIGHT));
    pad->DestroyPut();
    EXPECT_TRUE(Pads().DJList.empty());
    EXPECT_TRUE(pad->effDestoryObj->ActiveSelf()) << "the claim effect plays where the pad was";
    // 0.9 s and then 1.1 s in total bracket the one-second delay.
    Run(0.9);
    EXPECT_TRUE(Pads().DJList.empty());
    Run(0.2);
    ASSERT_EQ(Pads().DJList.size(), 1u);
    EXPECT_EQ(Pads().DJList[0]->transform().Position(), glm::vec3(0, 0, -2));
}
