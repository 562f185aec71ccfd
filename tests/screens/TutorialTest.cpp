#include "ScreenTestKit.h"

#include "engine/render/MeshRenderer.h"
#include "game/match/DicePlayer.h"
#include "game/match/DiceToss.h"
#include "game/screens/UIReady.h"
#include "game/units/DJ.h"
#include "game/units/DJManager.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"
#include "game/units/HelpPlayer.h"

#include <vector>

using namespace screens_test;
using State = HelpPlayer::EnumState;

namespace {

// A tutorial match of the given stage (save Level 0, 1 or 2) played by the aid alone.
class Tutorial : public ScreenTest {
protected:
    HelpPlayer& Aid() { return *HelpPlayer::Instance; }
    void StartStage(int stage) {
        ReqData record = FirstRun();
        record.Level = stage - 1;
        Boot({.record = record});
        Tap(Menus().menuStar->FindChild("Start"));
        ASSERT_TRUE(StepUntil([&] { return !Game().isPause; }, 300));
        ASSERT_EQ(Game().GetHelpID(), stage);
    }
    bool SoldierAtTheWall() {
        // The aid wakes in the step a soldier keeps touching the wall: watch it leave Pause.
        return Aid().mState != State::Pause;
    }
    // Steps until the aid has taken a die; returns the step count, or -1.
    int UntilDrag(int maxSteps = 2000) {
        for (int i = 0; i < maxSteps; ++i) {
            if (Aid().mState == State::MouseDrag) return i;
            Step();
        }
        return -1;
    }
    float HandValue() {
        return UIReady::Instance->_HelpHandDefaultVec.y - UIReady::Instance->_HelpHand->transform().Position().y;
    }
};

} // namespace

TEST_F(Tutorial, NoDemonstrationStartsBeforeASoldierReachesTheWall) {
    StartStage(1);
    const double released = engine->Time();
    while (!SoldierAtTheWall()) {
        ASSERT_FALSE(Shown(&UIReady::Instance->_HelpHand->gameObject())) << "no hand before the wake-up";
        ASSERT_EQ(Aid()._robotPlayer, nullptr) << "no die taken";
        ASSERT_LT(engine->Time() - released, 20) << "the armies reach the wall";
        Step();
    }
    EXPECT_EQ(Aid().mState, State::Sleep);
    ASSERT_GE(UntilDrag(), 0);
    EXPECT_TRUE(Shown(&UIReady::Instance->_HelpHand->gameObject()));
    EXPECT_EQ(UIReady::Instance->_HelpText->GetText(), "Please roll the dice");
}

TEST_F(Tutorial, StagesOneAndThreeAimAtFixedPointsWhateverTheSoldiersDo) {
    struct Case {
        int stage;
        float z;
    };
    // Stage 3 aims at the tutorial pad (0, 0, -2), short of it by the die's usual roll.
    for (const Case c : {Case{1, -6.0f}, Case{3, -2.0f - DiceToss::kRollOn}}) {
        SCOPED_TRACE(c.stage);
        StartStage(c.stage);
        ASSERT_GE(UntilDrag(), 0);
        EXPECT_NEAR(Aid().endPosition.x, 0.0f, 1e-4f);
        EXPECT_NEAR(Aid().endPosition.z, c.z, 1e-4f);
        EXPECT_EQ(Aid().endPosition.y, 0.0f);
        EXPECT_EQ(Aid()._robotPlayer, Game().P_My._Dice);
        EXPECT_EQ(Aid()._robotPlayer->_renderer->GetMaterial(), Game()._HelpMaterial) << "the tutorial material";
        EXPECT_FLOAT_EQ(Aid()._touchLong, glm::distance(Aid().endPosition, Aid()._robotPlayer->transform().Position()));
    }
}

// The lesson of the third match is "use the pad": its demonstrations come to rest on the tutorial
// pad and claim it (it comes back a second later for the next one), on every seed.
TEST_F(Tutorial, StageThreeDemonstrationsClaimTheTutorialPad) {
    int thrown = 0, claimed = 0;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        ReqData record = FirstRun();
        record.Level = 2;
        Boot({.record = record, .seed = seed});
        Tap(Menus().menuStar->FindChild("Start"));
        ASSERT_TRUE(StepUntil([&] { return !Game().isPause; }, 300));
        int mine = 0;
        for (int throws = 0; throws < 4; ++throws) {
            ASSERT_GE(UntilDrag(), 0);
            DicePlayer* die = Aid()._robotPlayer;
            ASSERT_TRUE(StepUntil([&] { return die->mState == DicePlayer::EnumDiceState::Stop; }, 600));
            ++thrown;
            for (const DJ* pad : DJManager::Instance->DJList)
                if (pad->GetTriggerObject() == die) {
                    ++claimed;
                    ++mine;
                    break;
                }
            Step();
        }
        EXPECT_GE(mine, 3) << "seed " << seed;
    }
    std::printf("demonstrations claimed %d of %d\n", claimed, thrown);
    EXPECT_GE(claimed * 10, thrown * 8);
}

TEST_F(Tutorial, StageTwoAimsBeyondTheFirstOpposingSoldierInItsHalfAndDoesNotFollowIt) {
    StartStage(2);
    ASSERT_GE(UntilDrag(), 0);
    const Enemy* target = nullptr;
    for (const Enemy* e : EnemyManager::Instance->ThenEnemyList)
        if (e->isMyCamp) {
            target = e;
            break;
        }
    ASSERT_NE(target, nullptr);
    const glm::vec3 aimed = Aid().endPosition;
    // The search was made the step before; the soldier may have moved a step since.
    EXPECT_NEAR(aimed.x, target->transform().Position().x, 0.2f);
    EXPECT_NEAR(aimed.z, target->transform().Position().z + 1.0f, 0.2f);
    EXPECT_EQ(aimed.y, 0.0f);
    while (Aid().mState == State::MouseDrag) {
        Step();
        EXPECT_EQ(Aid().endPosition, aimed) << "fixed when the die was taken";
    }
}

TEST_F(Tutorial, TheHandStartsThreeHundredBelowItsRestAndRisesToIt) {
    StartStage(1);
    ASSERT_GE(UntilDrag(), 0);
    std::vector<float> values;
    while (Aid().mState == State::MouseDrag) {
        Step();
        values.push_back(HandValue());
    }
    ASSERT_GE(values.size(), 3u);
    EXPECT_NEAR(values.front(), 300.0f, 1e-3f);
    for (size_t i = 1; i < values.size(); ++i) {
        EXPECT_LE(values[i], values[i - 1] + 1e-4f);
        EXPECT_GE(values[i], 0.0f);
    }
    EXPECT_LT(values.back(), 300.0f * 0.4f / Aid()._touchLong + 1e-3f) << "within the last 0.4 of the target";

    // Released after a second, with the hand lifted.
    const double up = engine->Time();
    ASSERT_TRUE(StepUntil([&] { return Aid().mState == State::Sleep; }, 200));
    EXPECT_NEAR(engine->Time() - up, 1.0, 0.041);
    EXPECT_EQ(SpriteOf(&UIReady::Instance->_HelpHand->gameObject()), UIReady::kHandUp);
}

TEST_F(Tutorial, ClosingTheTutorialMidDragLeavesTheAidIdle) {
    StartStage(1);
    ASSERT_GE(UntilDrag(), 0);
    Step(5);
    ASSERT_EQ(Aid().mState, State::MouseDrag);
    DicePlayer* die = Aid()._robotPlayer;
    Game().mHelp = 0; // what the close button's fade ends with
    const glm::vec3 aim = Aid().movePosition;
    const glm::vec3 marker = die->EndPoint();
    StepSeconds(5);
    EXPECT_EQ(Aid().mState, State::MouseDrag);
    EXPECT_EQ(Aid().movePosition, aim);
    EXPECT_EQ(die->EndPoint(), marker) << "the die keeps its last landing marker";
}

TEST_F(Tutorial, TheCloseButtonCallsThePlayersTurnInTheirLanguageAndBeats) {
    for (bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "zh" : "en");
        ReqData record = FirstRun();
        record.Level = 0;
        Boot({.record = record, .chinese = chinese});
        Tap(Menus().menuStar->FindChild("Start"));
        ASSERT_TRUE(StepUntil([&] { return !Game().isPause; }, 2000));
        bb::Button* close = UIReady::Instance->_HelpCloseButton;
        ASSERT_NE(close, nullptr);
        EXPECT_FALSE(Shown(&close->gameObject())) << "hidden while the aid demonstrates";
        // The demonstration's payout hands over.
        ASSERT_TRUE(StepUntil([&] { return Shown(&close->gameObject()); }, 4000));
        EXPECT_EQ(TextOf(close->gameObject().FindChild("YourTurn")), chinese ? "轮到你了!" : "Your turn!");
        float least = 10, most = 0;
        for (int i = 0; i < 60; ++i) {
            Step();
            least = std::min(least, close->transform().LocalScale().x);
            most = std::max(most, close->transform().LocalScale().x);
        }
        EXPECT_GT(most - least, 0.1f) << "the button beats";
    }
}
