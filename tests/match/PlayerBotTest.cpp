#include "DiceBoard.h"

#include "game/data/OnceData.h"
#include "game/match/PlayerBot.h"
#include "game/screens/UIManager.h"
#include "game/units/DJ.h"
#include "game/units/DJManager.h"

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
