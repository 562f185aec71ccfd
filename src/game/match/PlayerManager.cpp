/*
 * Fills an empty hand from the front of the queue; while a die is held or none is queued, a call
 * changes nothing.
 */
#include "game/match/PlayerManager.h"

#include "engine/core/GameObject.h"
#include "game/match/DicePlayer.h"
#include "game/match/Tower.h"

void PlayerManager::OnUpDate() {
    if (_Dice) return;
    if (_DiceList.empty()) return;
    _Dice = _DiceList.front();
    _Dice->gameObject().SetActive(true);
    _DiceList.erase(_DiceList.begin());
    if (_Tower) _Tower->SetFire(false);
}
