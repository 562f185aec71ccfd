#include "game/scenes/BattleObjects.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Primitives.h"
#include "game/match/CenterWall.h"
#include "game/match/GameManager.h"
#include "game/scenes/BrawlboxScene.h"
#include "game/scenes/EffectScoreTemplate.h"
#include "game/scenes/SkinTable.h"
#include "game/scenes/SoldierTemplate.h"
#include "game/units/EnemyManager.h"

namespace {

constexpr float kGroundDepth = 1.0f;
constexpr float kWallHeight = 1.4f;
constexpr float kWallThickness = 1.2f;

void BuildGround(bb::Engine& engine, const GameManager& game) {
    bb::GameObject* ground = engine.CreateObject("Ground");
    ground->SetTag("Ground");
    const glm::vec3 size(2.0f * game.MAP_WIDE, kGroundDepth, 2.0f * game.MAP_HIGHT);
    // The top face is the board surface at y = 0.
    ground->transform().SetPosition(glm::vec3(0.0f, -kGroundDepth * 0.5f, 0.0f));
    ground->AddComponent<bb::BoxCollider>(size);
    ground->AddComponent<bb::MeshRenderer>(bb::Primitives::Box(size),
                                           bb::Material::Create(glm::vec4(0.55f, 0.78f, 0.42f, 1.0f)));
    // The two camps' halves, lightly tinted, drawn just above the surface.
    const glm::vec2 half(2.0f * game.MAP_WIDE, game.MAP_HIGHT);
    for (float side : {-1.0f, 1.0f}) {
        bb::GameObject* tint = engine.CreateObject(side < 0 ? "HalfMy" : "HalfThen", ground);
        tint->transform().SetLocalPosition(glm::vec3(0.0f, kGroundDepth * 0.5f + 0.005f, side * game.MAP_HIGHT * 0.5f));
        auto material = bb::Material::Create(
            side < 0 ? glm::vec4(0.35f, 0.55f, 1.0f, 0.12f) : glm::vec4(1.0f, 0.35f, 0.35f, 0.12f), false);
        material->SetBlend(bb::Material::Blend::Alpha);
        tint->AddComponent<bb::MeshRenderer>(bb::Primitives::Plane(half), material);
    }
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
    bb::GameObject* mesh = engine.CreateObject("Mesh", wall);
    mesh->transform().SetLocalPosition(glm::vec3(0.0f, kWallHeight * 0.5f, 0.0f));
    mesh->AddComponent<bb::MeshRenderer>(bb::Primitives::RoundedBox(size, 0.12f),
                                         bb::Material::Create(glm::vec4(0.62f, 0.52f, 0.44f, 1.0f)));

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

// The start-screen line-up stands 1 above the display spot (the match set-up takes that 1 off when
// it moves the soldiers onto the board), so its stand's top is there.
void BuildDisplayStand(bb::Engine& engine, const GameManager& game) {
    if (!game.starLandTrans) return;
    bb::GameObject* stand = engine.CreateObject("StarLandStand");
    stand->SetTag("Ground");
    const glm::vec3 size(10.0f, 0.4f, 9.0f);
    stand->transform().SetPosition(game.starLandTrans->Position() + glm::vec3(0.0f, 1.0f - size.y * 0.5f, -1.0f));
    stand->AddComponent<bb::BoxCollider>(size);
    stand->AddComponent<bb::MeshRenderer>(bb::Primitives::RoundedBox(size, 0.15f),
                                          bb::Material::Create(glm::vec4(0.93f, 0.86f, 0.7f, 1.0f)));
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
