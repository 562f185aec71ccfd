#include "game/scenes/BattleObjects.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleBurst.h"
#include "game/match/CenterWall.h"
#include "game/match/GameManager.h"
#include "game/match/LineUpStand.h"
#include "game/scenes/BrawlboxScene.h"
#include "game/scenes/EffectScoreTemplate.h"
#include "game/scenes/SkinTable.h"
#include "game/scenes/SoldierTemplate.h"
#include "game/scenes/looks/BoardLook.h"
#include "game/units/EnemyManager.h"

namespace {

constexpr float kGroundDepth = 1.0f;
// Lower than the soldiers, so the pushers on the far side stay in sight of the board camera.
constexpr float kWallHeight = 0.9f;
constexpr float kWallThickness = 1.2f;

void BuildGround(bb::Engine& engine, const GameManager& game) {
    bb::GameObject* ground = engine.CreateObject("Ground");
    ground->SetTag("Ground");
    const glm::vec3 size(2.0f * game.MAP_WIDE, kGroundDepth, 2.0f * game.MAP_HIGHT);
    // The top face is the board surface at y = 0.
    ground->transform().SetPosition(glm::vec3(0.0f, -kGroundDepth * 0.5f, 0.0f));
    ground->AddComponent<bb::BoxCollider>(size);
    BoardLook::DressGround(engine, *ground, size, game);
}

void BuildWall(bb::Engine& engine, const GameManager& game) {
    bb::GameObject* wall = engine.CreateObject("CenterWall");
    wall->SetTag("Wall");
    // At the centre, forward along +z: a positive speed carries it toward the opponent.
    wall->transform().SetPosition(glm::vec3(0.0f));
    const glm::vec3 size(2.0f * game.MAP_WIDE, kWallHeight, kWallThickness);
    // Kinematic: it follows its transform and shoves the soldiers in its way.
    wall->AddComponent<bb::RigidBody>(1.0f).SetKinematic(true);
    wall->AddComponent<bb::BoxCollider>(size).SetCenter(glm::vec3(0.0f, kWallHeight * 0.5f, 0.0f));
    BoardLook::DressWall(engine, *wall, size);

    auto& centerWall = wall->AddComponent<CenterWall>();

    // Dust along the foot of the wall while it slides.
    bb::GameObject* move = engine.CreateObject("EffectMove", wall);
    bb::ParticleBurst::Settings dust;
    dust.count = 30;
    dust.lifetime = 0.7f;
    dust.speedMin = 0.5f;
    dust.speedMax = 1.5f;
    dust.emitRadius = game.MAP_WIDE;
    dust.spreadDegrees = 50.0f;
    dust.gravity = -1.0f;
    dust.startColor = glm::vec4(0.85f, 0.78f, 0.62f, 0.7f);
    dust.endColor = glm::vec4(0.85f, 0.78f, 0.62f, 0.0f);
    move->AddComponent<bb::ParticleBurst>(dust);
    move->SetActive(false);
    centerWall._effectMove = move;

    bb::GameObject* success = engine.CreateObject("EffectSuccess", wall);
    success->transform().SetLocalPosition(glm::vec3(0.0f, kWallHeight + 0.5f, 0.0f));
    bb::ParticleBurst::Settings confetti;
    confetti.count = 80;
    confetti.lifetime = 1.6f;
    confetti.speedMin = 4.0f;
    confetti.speedMax = 8.0f;
    confetti.spreadDegrees = 45.0f;
    confetti.emitRadius = 1.0f;
    confetti.startSize = 0.25f;
    confetti.endSize = 0.15f;
    confetti.startColor = glm::vec4(1.0f, 0.85f, 0.2f, 1.0f);
    confetti.endColor = glm::vec4(1.0f, 0.3f, 0.6f, 0.0f);
    success->AddComponent<bb::ParticleBurst>(confetti);
    success->SetActive(false);
    centerWall._effectSuccess = success;
}

// The start-screen line-up stands on the tiers of a stand, the front one 1 above the display spot
// (the match set-up takes that 1 off when it sets the soldiers out on the board). Soldiers keep
// their height without support, so only the front tier is solid, as the one-block stand was: more
// static objects in the world would reorder the physics of every match after.
void BuildDisplayStand(bb::Engine& engine, const GameManager& game) {
    if (!game.starLandTrans) return;
    const glm::vec3 spot = game.starLandTrans->Position();
    constexpr float kWidth = 10.0f;
    constexpr float kFrontEdge = LineUpStand::kFrontZ - 0.8f;
    const float back = LineUpStand::TierZ(LineUpStand::kTiers - 1) + 0.6f * LineUpStand::kTierDepth;
    for (int tier = 0; tier < LineUpStand::kTiers; ++tier) {
        // Each tier a block from its front to the back, standing on the floor under the front one.
        const float front = tier == 0 ? kFrontEdge : LineUpStand::TierZ(tier) - 0.5f * LineUpStand::kTierDepth;
        const float top = LineUpStand::TierTop(tier);
        const float bottom = tier == 0 ? top - 0.4f : LineUpStand::kFrontTop - 0.1f;
        bb::GameObject* step = engine.CreateObject(tier == 0 ? "StarLandStand" : "StarLandTier");
        const glm::vec3 size(kWidth, top - bottom, back - front);
        step->transform().SetPosition(spot + glm::vec3(0.0f, 0.5f * (top + bottom), 0.5f * (front + back)));
        if (tier == 0) {
            step->SetTag("Ground");
            step->AddComponent<bb::BoxCollider>(size);
        }
        BoardLook::DressStand(engine, *step, size);
    }
}

} // namespace

void BattleObjects::Build(bb::Engine& engine, const GameManager& game) {
    // Templates first: the registry's skin table registers the accessories it names.
    SoldierTemplate::Register(engine, BrawlboxScene::kSoldierTemplate);
    EffectScoreTemplate::Register(engine, BrawlboxScene::kScoreTextTemplate);

    bb::GameObject* registry = engine.CreateObject("EnemyManager");
    registry->AddComponent<EnemyManager>()._enemySprits = SkinTable::Load(engine);

    BuildGround(engine, game);
    BuildWall(engine, game);
    BuildDisplayStand(engine, game);
}
