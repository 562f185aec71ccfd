#pragma once
#include "engine/core/Component.h"

#include <functional>

namespace bb {
class GameObject;
}
class EnemyManager;

// The wall across the middle of the board; its z is the match's balance. Stands at z = 0 with its
// forward axis along +z, so a positive speed carries it toward the opponent's end.
class CenterWall : public bb::Component {
public:
    static CenterWall* Instance;

    bb::GameObject* _effectMove = nullptr;
    bb::GameObject* _effectSuccess = nullptr;

    // Net push of the soldiers in Push, clamped; left alone during the tutorial. Walks the soldiers,
    // so states written directly are read.
    void SetMoveSpeed();
    // The same from the registry's running list of pushers' powers, in the same order, so the float
    // sum comes out the same to the bit; what the soldiers call on every change. A crowd changes
    // dozens of times a step and reads the speed a few times, so the sum is taken when the speed is
    // next read, of the pushers as they stood here: the registry settles it before it changes them.
    void UpdateMoveSpeed();
    // Signed, |speed| <= EnemyManager::speedMax - 0.8.
    float MoveSpeed() {
        SettleSpeed();
        return moveSpeed_;
    }
    // Sets it outright, until the soldiers' next change.
    void SetSpeed(float speed) {
        pendingFrom_ = nullptr;
        moveSpeed_ = speed;
    }
    // Takes a sum left for later now (the pushers are about to change).
    void SettleSpeed() {
        if (pendingFrom_) SettleNow();
    }
    // The speed is recomputed next, with nothing read before: a sum left for later will never be
    // read and is dropped. (Not so in the tutorial, where the recompute keeps the speed.)
    void ForgetPendingSpeed();
    // z / (MAP_HIGHT - 1): 0 at the centre, +1 at the opponent's end zone, -1 at the player's.
    float GetLongProp() const;
    // The wall reached an end zone: the result is told to whoever listens (the menu switcher, which
    // sits above the match, shows the result screen). One listener; an empty one stops it.
    void OnSuccess();
    void OnFailed();
    static void OnResult(std::function<void(bool won)> listener);
    // False while the tutorial has kept moveSpeed from following the soldiers.
    bool IsSpeedCurrent() const { return speedCurrent_; }

    void OnCreate() override;
    void OnFixedStep() override;
    void OnDestroyed() override;

private:
    static std::function<void(bool won)>& ResultListener();
    static bool TutorialHoldsSpeed();
    void SettleNow();
    float Clamped(float speed, float limit) const;
    float moveSpeed_ = 0;
    // The registry whose pushers give the speed when it is next read; null: moveSpeed_ is current.
    EnemyManager* pendingFrom_ = nullptr;
    float pendingLimit_ = 0;
    bool speedCurrent_ = true;
};
