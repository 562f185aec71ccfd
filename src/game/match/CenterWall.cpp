/*
 * Moves the wall each fixed step by the soldiers' net push and ends the match when it reaches
 * either end zone. The speed is summed at once or left pending against the registry until
 * something reads it; pendingFrom_ tells which. While the tutorial holds the speed, both recompute
 * methods keep the value they find. At an end zone the winning side's soldiers enter Win, the
 * match is closed, and the listener hears the result after a delay.
 */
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
    pendingFrom_ = nullptr;
    // Another wall may have registered itself since, and its pointer must stay.
    if (Instance == this) Instance = nullptr;
}

bool CenterWall::TutorialHoldsSpeed() {
    return GameManager::Instance && GameManager::Instance->mHelp > 0;
}

// Limits the size and keeps the sign: with a limit of 4, a speed of -6 becomes -4 and 3 stays 3.
float CenterWall::Clamped(float speed, float limit) const {
    return std::fabs(speed) >= limit ? (speed < 0 ? -limit : limit) : speed;
}

void CenterWall::SetMoveSpeed() {
    if (TutorialHoldsSpeed()) {
        // A sum left pending before the hold belongs to the speed being kept, so it is taken now.
        SettleSpeed();
        speedCurrent_ = false;
        return;
    }
    // The full walk below replaces any pending sum, which would otherwise overwrite this result at
    // the next read.
    pendingFrom_ = nullptr;
    EnemyManager* manager = EnemyManager::Instance;
    float speed = 0;
    for (Enemy* e : manager->MyEnemyList)
        if (e->mActionState == Enemy::EnumAction::Push) speed += e->mPower;
    for (Enemy* e : manager->ThenEnemyList)
        if (e->mActionState == Enemy::EnumAction::Push) speed += e->mPower;
    // Both lists are added together, so the direction of a push comes from the sign of mPower.
    moveSpeed_ = Clamped(speed, manager->speedMax - kSpeedMargin);
    speedCurrent_ = true;
}

void CenterWall::UpdateMoveSpeed() {
    if (TutorialHoldsSpeed()) {
        SettleSpeed();
        speedCurrent_ = false;
        return;
    }
    EnemyManager* manager = EnemyManager::Instance;
    // Brings both lists' records up to this step now, as the sum would; it is taken from them later.
    manager->FreshLists();
    pendingFrom_ = manager;
    // The limit is captured with the request, so a later change of speedMax does not alter this
    // sum.
    pendingLimit_ = manager->speedMax - kSpeedMargin;
    speedCurrent_ = true;
}

// Needs pendingFrom_ to be set; SettleSpeed checks that before calling.
void CenterWall::SettleNow() {
    EnemyManager* manager = pendingFrom_;
    pendingFrom_ = nullptr;
    moveSpeed_ = Clamped(manager->KeptPushingPower(), pendingLimit_);
}

void CenterWall::ForgetPendingSpeed() {
    if (!TutorialHoldsSpeed()) pendingFrom_ = nullptr;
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
    // Calling an empty std::function throws, so a missing listener is skipped.
    if (ResultListener()) ResultListener()(true);
}

void CenterWall::OnFailed() {
    if (ResultListener()) ResultListener()(false);
}

void CenterWall::OnFixedStep() {
    GameManager* game = GameManager::Instance;
    if (game->isPause || game->isOver) return;

    // Reading the speed settles a pending sum. It is read once, so the effect and the movement use
    // the same value.
    const float moveSpeed = MoveSpeed();
    if (_effectMove && _effectMove->ActiveSelf() != (moveSpeed != 0)) _effectMove->SetActive(moveSpeed != 0);
    transform().Translate(transform().Forward() * moveSpeed * static_cast<float>(engine().DeltaTime()));

    const float z = transform().Position().z;
    const float end = game->MAP_HIGHT - 1.0f;
    bb::GameObject* camera = game->cameraGame;
    // A step can carry the wall past the line, so the test is for reaching or passing it, not for
    // equality.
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
