#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

namespace bb {
class Material;
}

class Enemy;

// An accessory as the skin table describes it: the template that builds it, the local placement
// every attached copy takes under its attachment point, and the material of its first renderer
// (the camp colour falls back to it when two skins share a body material).
struct EnemyBodyObj {
    std::string templateName;
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};
    std::shared_ptr<bb::Material> material;
};

// One skin: configuration only. After BubbleSort a record's index is its skin id.
struct EnemySprit {
    enum class EnumBip { Head = 0, Arm = 1, Empty = 2 };

    int _order = 0;
    // Shared by reference: "same material" means the same object.
    std::shared_ptr<bb::Material> _mater;
    EnumBip _bip = EnumBip::Empty;
    // Ignored when _bip is Empty.
    EnemyBodyObj _bodyObj;
};

// Registry of live match soldiers, the skin table and the soldiers' speed limit; one per game scene.
// The lists hold references only (the pool owns soldiers); a soldier is in at most the list its
// isMy names, from its match set-up until DestroyPut. Display figures are never listed.
class EnemyManager : public bb::Component {
public:
    static EnemyManager* Instance;

    std::vector<Enemy*> MyEnemyList;
    std::vector<Enemy*> ThenEnemyList;
    std::vector<EnemySprit> _enemySprits;
    float speedMax = 3;

    // Sorts the skin table by _order, ascending; equal keys keep their configured order.
    void BubbleSort();
    // Removes the first occurrence from the soldier's camp list; a soldier not listed is ignored.
    void RemoveEnemy(Enemy* _enemy);

    void OnCreate() override;
    void OnDestroyed() override;
};
