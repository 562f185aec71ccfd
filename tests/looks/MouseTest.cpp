// The mouse on the board throws the player's die: SDL's events through the window's pump, the UI's
// routing and the touch input, as a player at the desktop plays.
#include "LooksFixture.h"

#include "game/match/DicePlayer.h"

#include <SDL.h>

namespace looks_test {
namespace {

using MouseTest = LooksTest;

void Mouse(Uint32 type, glm::vec2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(at.x);
        e.motion.y = static_cast<Sint32>(at.y);
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST_F(MouseTest, DraggingFromTheDieAndLettingGoThrowsIt) {
    ToStartScreen();
    StartMatch(false);
    GameManager& game = *GameManager::Instance;
    for (int i = 0; i < 200 && !game.P_My._Dice; ++i)
        engine->StepHeadless();
    DicePlayer* die = game.P_My._Dice;
    ASSERT_NE(die, nullptr);
    const glm::vec3 from = die->transform().Position();
    const glm::vec3 s = Project(from);
    ASSERT_GT(s.z, 0.0f);
    ASSERT_LT(s.y, kHeight - 10) << "the die in hand is on the screen, where a player can press it";
    auto pumpAndStep = [&] {
        ASSERT_TRUE(window->PumpEvents(&pointer));
        engine->StepHeadless();
    };

    const glm::vec2 down(s.x, s.y);
    Mouse(SDL_MOUSEBUTTONDOWN, down);
    pumpAndStep();
    // 50 pixels right and 150 up: two units across and six toward the opponent.
    for (int k = 1; k <= 6; ++k) {
        Mouse(SDL_MOUSEMOTION, down + glm::vec2(50, -150) * (k / 6.0f));
        pumpAndStep();
    }
    EXPECT_EQ(die->mState, DicePlayer::EnumDiceState::Aim);
    const glm::vec3 aim = die->endTrans->Position();
    EXPECT_NEAR(aim.x, from.x + 2.0f, 0.05f);
    EXPECT_NEAR(aim.z, from.z + 6.0f, 0.05f);

    Mouse(SDL_MOUSEBUTTONUP, down + glm::vec2(50, -150));
    pumpAndStep();
    engine->StepHeadless();
    EXPECT_EQ(die->mState, DicePlayer::EnumDiceState::Move) << "released, launched";
}

} // namespace
} // namespace looks_test
