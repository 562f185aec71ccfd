#pragma once
#include "engine/core/Component.h"

#include <functional>

namespace bb {
class GameObject;
}

// The wall across the middle of the board; its z is the match's balance. Stands at z = 0 with its
// forward axis along +z, so a positive speed carries it toward the opponent's end.
class CenterWall : public bb::Component {
public:
    static CenterWall* Instance;

    // Signed, |moveSpeed| <= EnemyManager::speedMax - 0.8. Changes only in SetMoveSpeed.
    float moveSpeed = 0;
    bb::GameObject* _effectMove = nullptr;
    bb::GameObject* _effectSuccess = nullptr;

    // Net push of the soldiers in Push, clamped; left alone during the tutorial.
    void SetMoveSpeed();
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
    bool speedCurrent_ = true;
};
