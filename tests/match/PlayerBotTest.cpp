#include "DiceBoard.h"

#include "game/data/OnceData.h"
#include "game/match/PlayerBot.h"
#include "game/match/onTouch.h"
#include "game/screens/UIManager.h"
#include "game/units/DJ.h"
#include "game/units/DJManager.h"

#include <optional>
#include <string>

using namespace dice_testing;
using State = DicePlayer::EnumDiceState;

namespace {

class BotBoard : public DiceBoard {
protected:
    void SetUp() override {
        DiceBoard::SetUp();
        engine->GetSystem<bb::UiSystem>()->Connect(pointer);
        // The start screen would take the touches; the board is in play here.
        UIManager::Instance->menuStar->SetActive(false);
        // The start-screen line-up is listed as the player's; the bot aims at nothing of its own.
        while (!Soldiers(true).empty())
            Soldiers(true).back()->DestroyPut(false);
    }
    void TearDown() override { engine.reset(); }
    bb::PointerInput pointer;
};

} // namespace

TEST(BotSkill, PresetsByName) {
    for (const char* name : {"novice", "casual", "expert"})
        EXPECT_EQ(BotSkill::Named(name)->name, name);
    EXPECT_FALSE(BotSkill::Named("pro"));
    EXPECT_EQ(BotSkill::Default().name, "casual");
}

// Each preset's reaction time, pace and taste for pads show in what the bot does with a hand that
// is never empty for long and a pad in reach.
TEST_F(BotBoard, EachSkillReactsThrowsAndSeeksPadsAsItsPresetSays) {
    for (const BotSkill& skill : BotSkill::Presets()) {
        SCOPED_TRACE(skill.name);
        engine.reset();
        SetUp();
        auto& bot = engine->CreateObject("Bot")->AddComponent<PlayerBot>();
        bot.pointer = &pointer;
        bot.skill = skill;
        std::vector<double> releases;
        int atPad = 0;
        const int throws = 12;
        for (int i = 0; i < throws; ++i) {
            // A pad in reach for every throw (the last throw may have claimed it).
            if (DJManager::Instance->DJList.empty())
                engine->pool()
                    .Spawn(DJManager::Instance->DJPrefab, {2, 0, -3}, glm::quat(1, 0, 0, 0))
                    ->GetComponent<DJ>()
                    ->Init(DJ::EnumDJType::toBig);
            DicePlayer* die = Hand(true);
            const glm::vec3 padAim = *PlayerBot::PadTarget(die->transform().Position());
            const double inHand = engine->Time();
            double down = -1;
            ASSERT_TRUE(RunUntil(
                [&] {
                    if (down < 0 && die->mState == State::Aim) down = engine->Time();
                    return die->mState == State::Move;
                },
                10.0));
            // The finger goes down after the reaction time (the first drag step shows it).
            EXPECT_GE(down - inHand, skill.reactionMin - 0.05);
            if (!releases.empty()) {
                EXPECT_GE(engine->Time() - releases.back(), skill.cadence);
            }
            releases.push_back(engine->Time());
            const glm::vec3 m = die->EndPoint();
            if (std::fabs(m.x - padAim.x) <= skill.aimError + 1e-3f &&
                std::fabs(m.z - padAim.z) <= skill.aimError + 1e-3f)
                ++atPad;
            // The hand is free a second after the launch; the next die is there at once, as if the
            // tower's queue were full.
            Run(1.0);
            // Their soldiers would push the wall to the end and stop the match.
            while (!Soldiers(true).empty())
                Soldiers(true).back()->DestroyPut(false);
        }
        if (skill.padChance == 0) {
            EXPECT_LE(atPad, 3) << "only by chance near the pad";
        }
        if (skill.padChance >= 0.5f) {
            EXPECT_GE(atPad, throws / 2);
        }
        const double meanGap = (releases.back() - releases.front()) / (releases.size() - 1);
        EXPECT_GE(meanGap, skill.cadence);
        EXPECT_LE(meanGap, std::max<double>(skill.cadence, 1.0 + skill.reactionMax) + 0.5);
    }
}

// With `gestureOut` a finger outside the game makes the bot's gestures, late by however long it
// takes (a browser's touches: about 1.6 s), and takes the next offer made after its release. Every
// die that finger throws must land where the bot aimed for that die: an offer worked out for a die
// already launched, still in hand for a moment, would be made on the next die from the wrong place.
TEST_F(BotBoard, AFingerThatIsLateThrowsEachDieWhereTheBotAimedIt) {
    for (const double late : {0.0, 0.8, 1.6, 1.9, 2.5}) {
        SCOPED_TRACE("finger late by " + std::to_string(late) + " s");
        engine.reset();
        SetUp();
        auto& bot = engine->CreateObject("Bot")->AddComponent<PlayerBot>();
        struct Offer {
            glm::vec3 from;
            glm::vec2 down, up;
            double at;
        };
        std::optional<Offer> taken;
        double freeAt = 0; // the finger's last release
        bot.gestureOut = [&](glm::vec2 down, glm::vec2 up) {
            if (taken || engine->Time() < freeAt) return; // busy with a gesture
            taken = Offer{Side(true)._Dice->transform().Position(), down, up, engine->Time()};
        };
        int thrown = 0;
        for (int step = 0; step < 3000 && thrown < 8; ++step) {
            if (Side(true)._DiceList.empty()) Game().p1Trans->AddPlayer(true);
            // Their soldiers would push the wall to the end and stop the match.
            while (!Soldiers(true).empty())
                Soldiers(true).back()->DestroyPut(false);
            if (taken && engine->Time() >= taken->at + late) {
                DicePlayer* die = Side(true)._Dice;
                bb::PointerEvent e;
                e.kind = bb::PointerEvent::Kind::Down;
                e.position = taken->down;
                pointer.Dispatch(e);
                for (int i = 1; i <= bot.dragSteps; ++i) {
                    e.kind = bb::PointerEvent::Kind::Drag;
                    e.position = taken->down + (taken->up - taken->down) * (static_cast<float>(i) / bot.dragSteps);
                    pointer.Dispatch(e);
                }
                e.kind = bb::PointerEvent::Kind::Up;
                pointer.Dispatch(e);
                // The touches reach the die in the next step, the launch in the one after.
                engine->StepHeadless();
                engine->StepHeadless();
                if (die && die->mState == State::Move) {
                    ++thrown;
                    const glm::vec2 drag = taken->up - taken->down;
                    const glm::vec3 meant =
                        DicePlayer::LimitMarker(taken->from + glm::vec3(drag.x, 0, -drag.y) / onTouch::kPixelsPerUnit);
                    EXPECT_NEAR(die->EndPoint().x, meant.x, 0.05f) << "throw " << thrown;
                    EXPECT_NEAR(die->EndPoint().z, meant.z, 0.05f) << "throw " << thrown;
                }
                taken.reset();
                freeAt = engine->Time();
                continue;
            }
            engine->StepHeadless();
        }
        EXPECT_EQ(thrown, 8) << "the finger's throws did not keep the match going";
    }
}
