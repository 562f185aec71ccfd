#include "game/match/CenterWall.h"

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "game/match/GameManager.h"
#include "game/services/AudioManager.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"

#include <cmath>

CenterWall* CenterWall::Instance = nullptr;

namespace {
constexpr float kSpeedMargin = 0.8f;
constexpr float kCameraTurnTime = 0.5f;
constexpr double kResultDelay = 2.0;
} // namespace

void CenterWall::OnCreate() {
    Instance = this;
}

void CenterWall::OnDestroyed() {
    if (Instance == this) Instance = nullptr;
}

void CenterWall::SetMoveSpeed() {
    if (GameManager::Instance && GameManager::Instance->mHelp > 0) {
        speedCurrent_ = false;
        return;
    }
    EnemyManager* manager = EnemyManager::Instance;
    moveSpeed = 0;
    for (Enemy* e : manager->MyEnemyList)
        if (e->mActionState == Enemy::EnumAction::Push) moveSpeed += e->mPower;
    for (Enemy* e : manager->ThenEnemyList)
        if (e->mActionState == Enemy::EnumAction::Push) moveSpeed += e->mPower;
    const float limit = manager->speedMax - kSpeedMargin;
    if (std::fabs(moveSpeed) >= limit) moveSpeed = moveSpeed < 0 ? -limit : limit;
    speedCurrent_ = true;
}

void CenterWall::UpdateMoveSpeed() {
    if (GameManager::Instance && GameManager::Instance->mHelp > 0) {
        speedCurrent_ = false;
        return;
    }
    EnemyManager* manager = EnemyManager::Instance;
    moveSpeed = manager->PushingPower();
    const float limit = manager->speedMax - kSpeedMargin;
    if (std::fabs(moveSpeed) >= limit) moveSpeed = moveSpeed < 0 ? -limit : limit;
    speedCurrent_ = true;
}

float CenterWall::GetLongProp() const {
    return transform().Position().z / (GameManager::Instance->MAP_HIGHT - 1.0f);
}

std::function<void(bool)>& CenterWall::ResultListener() {
    static std::function<void(bool)> listener;
    return listener;
}

void CenterWall::OnResult(std::function<void(bool won)> listener) {
    ResultListener() = std::move(listener);
}

void CenterWall::OnSuccess() {
    if (ResultListener()) ResultListener()(true);
}

void CenterWall::OnFailed() {
    if (ResultListener()) ResultListener()(false);
}

void CenterWall::OnFixedStep() {
    GameManager* game = GameManager::Instance;
    if (game->isPause || game->isOver) return;

    if (_effectMove && _effectMove->ActiveSelf() != (moveSpeed != 0)) _effectMove->SetActive(moveSpeed != 0);
    transform().Translate(transform().Forward() * moveSpeed * static_cast<float>(engine().DeltaTime()));

    const float z = transform().Position().z;
    const float end = game->MAP_HIGHT - 1.0f;
    bb::GameObject* camera = game->cameraGame;
    if (z >= end) {
        if (camera) {
            bb::Tween::LocalMove(camera, glm::vec3(0, 8, -2), kCameraTurnTime);
            bb::Tween::LocalRotate(camera, glm::vec3(40, 0, 0), kCameraTurnTime);
        }
        if (AudioManager::Instance) AudioManager::Instance->PlaySound(Sounds::GameSuccess);
        if (_effectSuccess) _effectSuccess->SetActive(true);
        // A copy: entering Win recomputes the wall speed, and nothing may change the list meanwhile.
        for (Enemy* e : std::vector<Enemy*>(EnemyManager::Instance->MyEnemyList))
            e->SetActionState(Enemy::EnumAction::Win);
        game->OnMatchOver();
        engine().scheduler().After(&gameObject(), kResultDelay, [this] { OnSuccess(); });
    } else if (z <= -end) {
        if (camera) bb::Tween::LocalMove(camera, glm::vec3(0, 8, -16), kCameraTurnTime);
        if (AudioManager::Instance) AudioManager::Instance->PlaySound(Sounds::GameOver);
        for (Enemy* e : std::vector<Enemy*>(EnemyManager::Instance->ThenEnemyList))
            e->SetActionState(Enemy::EnumAction::Win);
        game->OnMatchOver();
        engine().scheduler().After(&gameObject(), kResultDelay, [this] { OnFailed(); });
    }
}
