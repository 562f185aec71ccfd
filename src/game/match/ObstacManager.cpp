#include "game/match/ObstacManager.h"

#include "engine/core/Engine.h"
#include "game/data/StageDate.h"
#include "game/match/GameManager.h"
#include "game/match/Obstac.h"
#include "game/match/ObstacSprit.h"
#include "game/match/ObstacleKind.h"

ObstacManager* ObstacManager::Instance = nullptr;

void ObstacManager::OnCreate() {
    Instance = this;
}

void ObstacManager::OnDestroyed() {
    if (Instance == this) Instance = nullptr;
}

void ObstacManager::OnFirstActive() {
    GameManager& game = *GameManager::Instance;
    const int index = game.CurrentStage().obstacle;
    // Start-up checked the stage columns against the table; a stage without obstacles never shows
    // the root, but a test may.
    if (index < 0 || index >= static_cast<int>(game._ObstacSprits.size())) return;
    Layout(game._ObstacSprits[index]);
}

void ObstacManager::Layout(const ObstacSprit& row) {
    bb::Engine& e = engine();
    const ObstacleKind& kind = ObstacleKind::Of(row.mType);
    _prefab = kind.templateName;
    if (kind.shatters) e.pool().WarmUp(EffectFargPrefab, row.mObsNum * Obstac::kFragments);
    const glm::vec3 center = transform().Position();
    for (int i = 0; i < row.mObsNum; ++i) {
        const bool ring = row.mMoveState == Obstac::EnumObsMoveState::obRotate;
        // Rows stand symmetric about the spawner (the wall's line), so both camps' throws meet
        // them alike: three rows 4 apart stand at +4, 0 and -4.
        const float row_ = static_cast<float>(i) - 0.5f * static_cast<float>(row.mObsNum - 1);
        const glm::vec3 at = center + glm::vec3(0.0f, 0.0f, ring ? row.mRadius : row.mRadius * row_);
        bb::GameObject* obj = e.Instantiate(_prefab, at, glm::quat(1, 0, 0, 0));
        Obstac* obstacle = obj->GetComponent<Obstac>();
        if (ring) {
            // Whole degrees: with 7 they stand 51 degrees apart and the last gap is 54.
            obj->transform().RotateAround(center, glm::vec3(0, 1, 0), static_cast<float>((360 / row.mObsNum) * i));
            if (obstacle) {
                obstacle->mMoveState = Obstac::EnumObsMoveState::obRotate;
                obstacle->centerTrans = &transform();
                obstacle->mMoveSpeed = row.mMoveSpeed;
            }
        } else if (obstacle) {
            obstacle->mMoveState = Obstac::EnumObsMoveState::obRecMove;
            obstacle->mMoveSpeed = row.mMoveSpeed;
            obstacle->isMoveLeft = i % 2 == 0;
        }
        obj->SetParent(&gameObject());
    }
}
