/*
 * Turns a press, drag and release into an aim and a throw for the die in the player's hand. The
 * press stores the die, its position and the finger's start; drags offset the landing point from
 * these, and the release calls SetMove. isKeyDown links the three, so drags and releases without
 * an accepted press are ignored.
 */
#include "game/match/onTouch.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"
#include "game/match/DicePlayer.h"
#include "game/match/GameManager.h"
#include "game/units/RobotPlayer.h"

void onTouch::OnShow() {
    if (auto* ui = engine().GetSystem<bb::UiSystem>()) ui->SetWorldHandler(this);
}

void onTouch::OnHide() {
    auto* ui = engine().GetSystem<bb::UiSystem>();
    // Another handler may have been set since OnShow; that one must stay.
    if (ui && ui->WorldHandler() == this) ui->SetWorldHandler(nullptr);
    isKeyDown = false;
}

void onTouch::OnPointerDown(const bb::PointerEvent& event) {
    const GameManager* game = GameManager::Instance;
    if (!game || game->isPause || game->mHelp > 0) return;
    myPlayer = game->P_My._Dice;
    if (!myPlayer) return;
    _firstTouch = _secondTouch = ScreenUp(event.position);
    _starPosition = myPlayer->transform().Position();
    isKeyDown = true;
}

void onTouch::OnDrag(const bb::PointerEvent& event) {
    if (!isKeyDown || !myPlayer) return;
    _secondTouch = ScreenUp(event.position);
    const glm::vec2 delta = _secondTouch - _firstTouch;
    // With the die at x 0, z -6, a finger moved 50 pixels right and 100 up gives x 2, z -2.
    const glm::vec3 point(_starPosition.x + delta.x / kPixelsPerUnit, 0.0f, _starPosition.z + delta.y / kPixelsPerUnit);
    // The AI follows where the die would land, not where the finger strayed.
    if (RobotPlayer::Instance) RobotPlayer::Instance->mDiceVector = DicePlayer::LimitMarker(point);
    myPlayer->SetKeyDown(point);
}

void onTouch::OnPointerUp(const bb::PointerEvent& /*event*/) {
    if (!isKeyDown) return;
    if (myPlayer) myPlayer->SetMove();
    isKeyDown = false;
}
