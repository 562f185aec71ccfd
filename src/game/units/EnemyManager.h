#pragma once
#include "engine/core/Component.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <utility>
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
    // Appends the soldier to its camp's list (isMy names it).
    void AddEnemy(Enemy* _enemy);
    // Removes the first occurrence from the soldier's camp list; a soldier not listed is ignored.
    void RemoveEnemy(Enemy* _enemy);

    // The first soldier of `list` (one of the two camp lists) whose isMyCamp is `isMyCamp`, and with
    // `running` the first of those in Run; null when there is none. The same answer as walking the
    // list in order, kept per list instead of walking it for every running soldier.
    Enemy* FirstInHalf(const std::vector<Enemy*>& list, bool isMyCamp, bool running);
    // A listed soldier's isMyCamp or mActionState changed (or it joined or left a list): the firsts
    // above follow. Changes made without it (direct writes) are read at the next fixed step.
    void NoteChanged(Enemy& soldier);
    // The powers of the listed soldiers in Push, summed in list order (the player's list first), as
    // a walk of both lists would sum them.
    float PushingPower();
    // The same in two parts: the lists' records brought up to this fixed step, then the sum of the
    // records as they are (which the wall may take later: the records are kept until they change,
    // and the wall settles its sum before they do).
    void FreshLists();
    float KeptPushingPower() const;
    // Whether the soldier is in its camp's list (as of the orders kept there this fixed step).
    bool Lists(const Enemy& soldier) const;

    void OnCreate() override;
    void OnDestroyed() override;

private:
    // Per camp list: first[isMyCamp][running], and the pushers' powers by list order. Rebuilt from
    // the list on the first use in a fixed step, then kept by NoteChanged.
    struct Firsts {
        std::array<std::array<Enemy*, 2>, 2> first{};
        // One record per list order of this step (a soldier that left keeps its place, not pushing):
        // a change in a crowd sets one record instead of inserting into a list of pushers, and the
        // sum, taken a few times a step, walks them in list order.
        struct Pusher {
            float power = 0;
            bool pushing = false;
        };
        std::vector<Pusher> pushers;
        uint64_t step = UINT64_MAX;
        uint64_t nextOrder = 0;
    };
    Firsts& FirstsOf(const std::vector<Enemy*>& list);
    Firsts& Fresh(std::vector<Enemy*>& list);
    // `listed`: the soldier is (or, for one just removed, was until now) in `list` at its order.
    void Follow(std::vector<Enemy*>& list, Firsts& f, Enemy& soldier, bool listed);

    Firsts myFirsts_, thenFirsts_;
};
