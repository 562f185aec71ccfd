/*
 * Folds a match's state into one 64-bit number by feeding counters, wall, soldiers and dice to the
 * hasher in a fixed order, which matters because FNV-1a gives another result for the same bytes
 * rearranged.
 */
#include "game/match/MatchHash.h"

#include "engine/core/Engine.h"
#include "game/match/CenterWall.h"
#include "game/match/DicePlayer.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"

namespace {

struct Hasher : StateHasher {
    void F(float v) { Value(v); }
    void V(const glm::vec3& v) {
        F(v.x);
        F(v.y);
        F(v.z);
    }
    // Widening to 64 bits gives counts, enums and flags eight bytes each, whatever their own size.
    void U(uint64_t v) { Value(v); }
};

} // namespace

uint64_t MatchHash::Of(bb::Engine& engine) {
    Hasher h;
    h.U(engine.FixedStepCount());
    h.U(engine.random().DrawCount());
    if (CenterWall::Instance) {
        h.V(CenterWall::Instance->transform().Position());
        h.F(CenterWall::Instance->MoveSpeed());
    }
    if (const EnemyManager* registry = EnemyManager::Instance)
        for (const auto* list : {&registry->MyEnemyList, &registry->ThenEnemyList}) {
            // The length marks where one list ends, so a soldier changing lists alters the hash.
            h.U(list->size());
            for (const Enemy* soldier : *list) {
                h.V(soldier->transform().Position());
                h.U(static_cast<uint64_t>(soldier->mActionState));
            }
        }
    for (const DicePlayer* die : engine.FindComponents<DicePlayer>(true)) {
        h.V(die->transform().Position());
        h.U(static_cast<uint64_t>(die->mState));
        h.U(die->gameObject().ActiveSelf());
    }
    return h.Hash();
}
