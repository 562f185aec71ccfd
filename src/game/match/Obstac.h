#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace bb {
class Transform;
}

// An obstacle on the board that deflects dice: a ring member turning around the spawner, or a row
// sliding along x and turning back past MAP_WIDE / 2 + 1. Glass shatters at a die's touch, wood stays.
// Made for the match by the spawner, not pooled.
class Obstac : public bb::Component {
public:
    enum class EnumObsType { obGlass = 0, obWood = 1 };
    enum class EnumObsMoveState { obRotate = 0, obRecMove = 1 };
    enum class EnummMoveSpeed { Slow = 0, Normal = 1, Fast = 2 };
    static constexpr int kFragments = 30;

    glm::vec3 vRoateAxis{0.0f, 1.0f, 0.0f};
    bb::Transform* centerTrans = nullptr;
    EnumObsType mType = EnumObsType::obWood;
    EnumObsMoveState mMoveState = EnumObsMoveState::obRotate;
    EnummMoveSpeed mMoveSpeed = EnummMoveSpeed::Normal;
    bool isMoveLeft = false;
    // Degrees per second on the ring; ten times the units per second in rows.
    float _MoveSpeed = 25;

    static float SpeedOf(EnummMoveSpeed speed);
    // Plays the break and throws 30 pooled fragments around the pane.
    void AddEffectFarg();

    void OnFirstActive() override;
    void OnFixedStep() override;
    void OnContactBegin(const bb::Contact& contact) override;
};
