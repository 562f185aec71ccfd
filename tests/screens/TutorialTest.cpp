#include "ScreenTestKit.h"

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "game/match/DicePlayer.h"
#include "game/match/DiceToss.h"
#include "game/screens/Spotlight.h"
#include "game/screens/TutorialFocus.h"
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

// The instruction stands on the dimmed part, drawn over the mask, never over what it talks about
// (the die, the enemy aimed at, the pad) nor the hand, which both show through holes; at every
// moment of each stage's lesson, in a tall phone window and a wide desktop one.
TEST_F(Tutorial, TheInstructionNeverCoversWhatItTalksAboutAndIsNeverUnderTheMask) {
    auto overlap = [](const bb::UiRect& a, const bb::UiRect& b) {
        return a.min.x < b.Max().x && b.min.x < a.Max().x && a.min.y < b.Max().y && b.min.y < a.Max().y;
    };
    for (const glm::vec2 shape : {glm::vec2(540, 960), glm::vec2(1280, 720)})
        for (int stage = 1; stage <= 3; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage) + " at " + std::to_string(int(shape.x)) + "x" +
                         std::to_string(int(shape.y)));
            ReqData record = FirstRun();
            record.Level = stage - 1;
            Boot({.record = record, .screen = shape});
            Tap(Menus().menuStar->FindChild("Start"));
            ASSERT_TRUE(StepUntil([&] { return !Game().isPause; }, 400));
            ASSERT_GE(UntilDrag(), 0);
            UIReady& screen = *UIReady::Instance;
            bb::GameObject* maskNode = &screen._HelpMask->gameObject();
            const auto* mask = maskNode->GetComponent<Spotlight>();
            ASSERT_NE(mask, nullptr);
            const auto* camera = Game().cameraGame->GetComponent<bb::Camera>();
            int looked = 0;
            // The lesson from the mask's coming in to the close button's being offered and beyond.
            for (int i = 0; i < 700; ++i) {
                Step();
                if (!Shown(maskNode) || screen._HelpMask->Alpha() < 0.5f) continue;
                ++looked;
                ui->Layout();
                const bb::UiRect words = ui->ScreenRect(screen._HelpText->gameObject());
                // What the lesson is about, as the board camera shows it.
                const TutorialFocus::Subject s = maskNode->GetComponent<TutorialFocus>()->SubjectOf(stage);
                const glm::vec2 centre(camera->WorldToScreenPoint(s.at, shape));
                glm::vec2 lo = centre, hi = centre;
                for (const glm::vec3 d : {glm::vec3(s.radius, 0, 0), glm::vec3(-s.radius, 0, 0),
                                          glm::vec3(0, 0, s.radius), glm::vec3(0, 0, -s.radius)}) {
                    const glm::vec2 p(camera->WorldToScreenPoint(s.at + d, shape));
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
                ASSERT_FALSE(overlap(words, {lo, hi - lo}))
                    << "the instruction covers its subject at step " << i << ": words (" << words.min.x << ", "
                    << words.min.y << ") " << words.size.x << "x" << words.size.y << ", subject (" << lo.x << ", "
                    << lo.y << ") to (" << hi.x << ", " << hi.y << ")";
                const auto local = ui->ScreenToLocal(*maskNode, centre);
                ASSERT_TRUE(local.has_value());
                EXPECT_FALSE(mask->Dims(*local)) << "the subject shows through its hole at step " << i;
                bb::GameObject* hand = &screen._HelpHand->gameObject();
                if (Shown(hand)) {
                    const bb::UiRect h = ui->ScreenRect(*hand);
                    ASSERT_FALSE(overlap(words, h)) << "the instruction covers the hand at step " << i;
                    const auto at = ui->ScreenToLocal(*maskNode, h.Center());
                    ASSERT_TRUE(at.has_value());
                    EXPECT_FALSE(mask->Dims(*at)) << "the hand shows through its hole at step " << i;
                }
                // Nothing is drawn over the instruction: the mask's dimming is beneath it.
                bb::UiDrawList list;
                ui->BuildDrawList(list);
                size_t wordsAt = list.items.size();
                for (size_t k = 0; k < list.items.size(); ++k)
                    if (list.items[k].kind == bb::UiDrawItem::Kind::Text &&
                        list.texts[list.items[k].index].text == screen._HelpText->GetText())
                        wordsAt = k;
                ASSERT_LT(wordsAt, list.items.size()) << "the instruction is drawn";
                for (size_t k = wordsAt + 1; k < list.items.size(); ++k) {
                    if (list.items[k].kind != bb::UiDrawItem::Kind::Quad) continue;
                    const bb::UiQuad& q = list.quads[list.items[k].index];
                    glm::vec2 qlo = q.position[0], qhi = q.position[0];
                    for (const glm::vec2& c : q.position) {
                        qlo = glm::min(qlo, c);
                        qhi = glm::max(qhi, c);
                    }
                    // The close button below it and the banner at the window's foot are beside it.
                    if (q.colour.a > 0.05f && overlap(words, {qlo, qhi - qlo}))
                        ADD_FAILURE() << "a quad drawn over the instruction at step " << i << " (" << q.texture << ")";
                }
            }
            EXPECT_GT(looked, 100) << "the lesson was looked at while it was up";
            EXPECT_TRUE(Shown(&screen._HelpCloseButton->gameObject())) << "up to the close button's offer";
        }
}
