#include "game/scenes/looks/TowerLook.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/ui/Image.h"
#include "game/match/Tower.h"
#include "game/scenes/looks/CampTint.h"
#include "game/scenes/looks/LookKit.h"
#include "game/scenes/looks/LookPalette.h"
#include "game/scenes/looks/TowerRecoil.h"

namespace {

using bb::Mesh;
using bb::Primitives;

constexpr float kPedestalTop = TowerLook::kPedestalTop;
constexpr float kBodyTop = TowerLook::kBodyTop;

// Sub-mesh 0 takes the camp's material (the tower's SetColor), 1 the stone.
std::shared_ptr<Mesh> BodyMesh() {
    const float body = kBodyTop - kPedestalTop;
    return Mesh::Merge({
        {Primitives::Cylinder(0.95f, 0.82f, body, 16), LookKit::At({0, kPedestalTop + body * 0.5f, 0}), glm::vec4(1),
         0},
        {Primitives::Cylinder(1.2f, 1.08f, kPedestalTop, 16), LookKit::At({0, kPedestalTop * 0.5f, 0}),
         LookPalette::kStone, 1},
        {Primitives::Cylinder(0.86f, 0.86f, 0.06f, 16), LookKit::At({0, kBodyTop, 0}), LookPalette::kStoneDark, 1},
    });
}

// The cradle the die sits in, from the body's top: a dish, two side guards and a nose that shows
// where the turret points. Sub-mesh 0 is steel, 1 the camp's trim.
std::shared_ptr<Mesh> CradleMesh() {
    return Mesh::Merge({
        {Primitives::Cylinder(0.42f, 0.56f, 0.16f, 14), LookKit::At({0, 0.08f, 0}), LookPalette::kStoneDark, 0},
        {Primitives::RoundedBox({0.14f, 0.5f, 0.62f}, 0.05f, 1), LookKit::At({-0.56f, 0.3f, 0}), LookPalette::kStone,
         0},
        {Primitives::RoundedBox({0.14f, 0.5f, 0.62f}, 0.05f, 1), LookKit::At({0.56f, 0.3f, 0}), LookPalette::kStone, 0},
        {Primitives::Box({0.32f, 0.12f, 0.5f}), LookKit::At({0, 0.1f, 0.72f}), glm::vec4(1), 1},
        {Primitives::Cylinder(0.16f, 0.0f, 0.22f, 8), LookKit::At({0, 0.1f, 1.06f}, {90, 0, 0}), glm::vec4(1), 1},
        {Primitives::Box({0.16f, 0.1f, 0.66f}), LookKit::At({-0.56f, 0.58f, 0}), glm::vec4(1), 1},
        {Primitives::Box({0.16f, 0.1f, 0.66f}), LookKit::At({0.56f, 0.58f, 0}), glm::vec4(1), 1},
    });
}

} // namespace

void TowerLook::Dress(bb::Engine& engine, Tower& tower) {
    bb::GameObject& body = tower.gameObject();
    if (!tower._renderer) {
        auto& renderer = body.AddComponent<bb::MeshRenderer>(BodyMesh(), nullptr);
        renderer.SetMaterials({bb::Material::Create(glm::vec4(1.0f)), bb::Material::Create(glm::vec4(1.0f))});
        tower._renderer = &renderer;
    }
    if (!tower._cdImage) {
        // A ring round the body, on the pedestal, filling as the next die comes.
        tower._cdImage = LookKit::FlatImage(engine, &body, "CdImage", 2.3f, kPedestalTop + 0.01f, glm::vec4(1.0f),
                                            LookKit::kRingSprite);
        tower._cdImage->SetType(bb::Image::Type::Filled);
        tower._cdImage->SetFillMethod(bb::Image::FillMethod::Radial360);
        tower._cdImage->SetFillOrigin(bb::Image::FillOrigin::Top);
        tower._cdImage->SetFillAmount(0);
    }
    if (!tower.towerTran) return;
    // The turret stands above the die in hand; its look reaches down to the body's top.
    bb::GameObject* turret = nullptr;
    for (bb::GameObject* child : body.Children())
        if (&child->transform() == tower.towerTran) turret = child;
    if (!turret) return;
    const float down = body.transform().Position().y + kBodyTop - tower.towerTran->Position().y;
    auto trim = bb::Material::Create(glm::vec4(1.0f));
    bb::GameObject* cradle = engine.CreateObject("Cradle", turret);
    cradle->transform().SetLocalPosition({0, down, 0});
    cradle->AddComponent<bb::MeshRenderer>(CradleMesh(), nullptr)
        .SetMaterials({bb::Material::Create(glm::vec4(1.0f)), trim});
    cradle->AddComponent<CampTint>(trim, tower.isMy, glm::vec4(1.0f), 1.0f);
    // The tower's animator is made later by the dice loop's dressing: found when first needed.
    cradle->AddComponent<TowerRecoil>(&body);
}
