/*
 * Times a camp's dice and keeps its tower's look in step with them. Each fixed step of a running
 * match compares the engine's clock with _cdTime, updates the cool-down image and, when the time
 * is up, has AddPlayer take a die from the pool. The new die learns its camp and place through
 * setInit, while SetFire handles pose and turret separately.
 */
#include "game/match/Tower.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/match/DicePlayer.h"
#include "game/match/GameManager.h"

void Tower::OnFirstActive() {
    _cdTime = 0;
}

void Tower::SetColor() {
    GameManager& game = *GameManager::Instance;
    if (_renderer) _renderer->SetMaterial(game.GetPlayerMaterial(isMy));
    if (_cdImage) _cdImage->SetColor(game.GetPlayerColor(isMy));
}

void Tower::SetFire(bool _isFire) {
    isFire_ = _isFire;
    if (_animator) _animator->SetBool("Fire", _isFire);
    if (_isFire || !towerTran) return;
    // The aim turned the turret toward the landing point; at rest it faces the opposing camp. World
    // angles, as the aim's look-at: the opponent's body may itself be turned.
    towerTran->SetEulerAngles(isMy ? glm::vec3(0) : glm::vec3(0, 180, 0));
}

void Tower::OnFixedStep() {
    GameManager* game = GameManager::Instance;
    if (!game || game->isPause || game->isOver) return;
    const double now = engine().Time();
    if (_cdImage) _cdImage->SetFillAmount(static_cast<float>((now - _cdTime) / game->createTimeMax));
    if (now - _cdTime > game->createTimeMax) {
        // The next cool-down counts from this step, not from the moment the last one was due, so
        // an overshoot is not carried over.
        _cdTime = now;
        AddPlayer(isMy);
    }
}

void Tower::AddPlayer(bool _isMy) {
    GameManager& game = *GameManager::Instance;
    const PlayerManager& side = _isMy ? game.P_My : game.P_Then;
    // Tested before the spawn, so a full queue takes nothing from the pool.
    if (static_cast<int>(side._DiceList.size()) >= kQueueLimit) return;
    if (!towerTran) return;
    const glm::vec3 at = towerTran->Position();
    bb::GameObject* obj = engine().pool().Spawn(game.DicePlayerPrefab, at, glm::quat(1, 0, 0, 0));
    if (DicePlayer* die = obj ? obj->GetComponent<DicePlayer>() : nullptr) die->setInit(isMy, at);
}
