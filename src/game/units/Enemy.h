#pragma once
#include "engine/core/Component.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace bb {
class Animator;
class GameObject;
class MeshRenderer;
class RigidBody;
} // namespace bb

// A soldier of either camp (isMy says whose). Pooled: every per-life field is set afresh by SetIsMy.
// A match soldier is listed in its camp's registry list from SetIsMy until DestroyPut.
class Enemy : public bb::Component {
public:
    enum class EnumAction { Idle = 0, Run = 1, Push = 2, Win = 3 };

    // Zero means no target.
    glm::vec3 _targetPosition{0.0f};
    // March speed and velocity cap, units per second.
    float moveSpeed = 3;
    // Positive for the player's camp, negative for the opponent's; doubled once for a big soldier.
    float mPower = 0;
    bb::MeshRenderer* _renderer = nullptr;
    std::string effectDestoryPrefab;
    bb::GameObject* _headObj = nullptr;
    bb::GameObject* _armObj = nullptr;
    // Created once per pooled soldier and never parented to it, so it stays where the soldier fell.
    bb::GameObject* effectDestory = nullptr;
    bb::Animator* _animator = nullptr;
    uint64_t _actionParamSerial = 0; // the animator's controller serial _actionParam was found for
    int _actionParam = -1;
    bool isMy = false;
    EnumAction mActionState = EnumAction::Idle;
    // Strictly beyond the wall toward +z.
    bool isSideUP = false;
    // isSideUP == !isMy.
    bool isMyCamp = false;
    int mAround = 0;
    bb::GameObject* _addObj = nullptr;
    // Display figure or start-screen line-up: no behaviour.
    bool isInGameUI = true;
    int _HelpID = 0;
    std::vector<Enemy*>* _enemyList = nullptr;
    bb::RigidBody* _rigidbody = nullptr;
    // Game time of the last set-up or the last soldier contact begun.
    double _idelTime = 0;
    bool isBig = false;

    // _EnemyType < 0: match soldier of camp _isMy in its side's skin; otherwise a display figure in
    // skin _EnemyType.
    void SetIsMy(bool _isMy, bool _isBig, int _EnemyType);
    void DestroyPut(bool _isEffer);
    void HelpHid();
    void HelpDisplay();
    void SetIsSideUP();
    void SetLookAtWall();
    void SetAround();
    void SetEffectDestory(bool _isInit);
    void SetActionState(EnumAction _action);
    void SetActionInt(int _id);

    // True from DestroyPut until the next spawn: the soldier does nothing more in this life.
    bool IsEnded() const { return ended_; }

    void OnCreate() override;
    void OnFixedStep() override;
    void OnDestroyed() override;
    void OnContactBegin(const bb::Contact& contact) override;
    void OnContactContinue(const bb::Contact& contact) override;
    bool HearsContactContinue() const override { return true; }
    void OnContactEnd(const bb::Contact& contact) override;

private:
    friend class EnemyManager;
    static constexpr uint64_t kNotListed = UINT64_MAX;

    // isMyCamp or mActionState changed: the registry's firsts and pushers follow.
    void NoteChanged();
    void SeekTarget();
    void MarchStep(float dt);
    void CapVelocityZ();
    void CapVelocityX();
    static Enemy* SoldierOf(const bb::Contact& contact);
    // The "ActionState" value that shows mActionState where the soldier stands.
    int ActionValue() const;

    bool ended_ = false;
    uint64_t helpDisplayCall_ = 0;
    // Place in the camp list, increasing along it (kept by EnemyManager).
    uint64_t listOrder_ = kNotListed;
};
