#include "game/units/DJManager.h"

#include "engine/core/Engine.h"
#include "game/data/OnceData.h"
#include "game/match/GameManager.h"
#include "game/units/DJ.h"

DJManager* DJManager::Instance = nullptr;

void DJManager::OnCreate() {
    Instance = this;
}

void DJManager::OnDestroyed() {
    if (Instance == this) Instance = nullptr;
}

void DJManager::OnFirstActive() {
    if (!DJPrefab.empty()) engine().pool().WarmUp(DJPrefab, kWarmPads);
    _lastTime = engine().Time();
}

namespace {
void SpawnPad(bb::Engine& engine, const std::string& prefab, const glm::vec3& at, DJ::EnumDJType type) {
    bb::GameObject* obj = engine.pool().Spawn(prefab, at, glm::quat(1, 0, 0, 0));
    if (DJ* pad = obj ? obj->GetComponent<DJ>() : nullptr) pad->Init(type);
}
} // namespace

void DJManager::OnFixedStep() {
    const GameManager* game = GameManager::Instance;
    if (!game || game->isPause || game->isOver || SleepTime <= 0) return;
    const double now = engine().Time();
    if (!(now - _lastTime > SleepTime)) return;
    _lastTime = now;
    if (DJList.size() > 3) return;
    bb::Random& random = engine().random();
    const int a = random.RangeInclusive(0, 9);
    const DJ::EnumDJType type = a < 6 ? DJ::EnumDJType::toBig : DJ::EnumDJType::toDouble;
    // Symmetric about both axes and inside the board, so no camp's half or end gets more pads and
    // none piles up pinned against an edge.
    const float x = random.Range(1 - game->MAP_WIDE, game->MAP_WIDE - 1);
    const float z = random.Range(1 - game->MAP_HIGHT, game->MAP_HIGHT - 1);
    SpawnPad(engine(), DJPrefab, {x, 0.0f, z}, type);
}

void DJManager::HelpDJ() {
    if (OnceData::Instance()._SaveData.Level != 2) return;
    const GameManager* game = GameManager::Instance;
    // A pad claimed in the last second of the match would come back over the result.
    if (!game || game->isOver) return;
    const int a = engine().random().RangeInclusive(0, 9);
    SpawnPad(engine(), DJPrefab, {0.0f, 0.0f, -0.2f * game->MAP_HIGHT},
             a < 5 ? DJ::EnumDJType::toBig : DJ::EnumDJType::toDouble);
}
