#include "game/scenes/DiceLoopScene.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerBuilder.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Primitives.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/match/DicePlayer.h"
#include "game/match/EffectFarg.h"
#include "game/match/GameManager.h"
#include "game/match/Obstac.h"
#include "game/match/ObstacManager.h"
#include "game/match/ObstacSprit.h"
#include "game/match/Tower.h"
#include "game/match/onTouch.h"
#include "game/units/DJ.h"
#include "game/units/DJManager.h"
#include "game/units/RobotPlayer.h"

#include <array>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

namespace {

using bb::Engine;
using bb::GameObject;

// Face markers: name, outward direction. Opposite faces add up to 7.
struct Face {
    const char* name;
    glm::vec3 normal;
};
constexpr std::array<Face, 6> kFaces{
    {{"1", {0, 1, 0}}, {"2", {0, 0, 1}}, {"3", {1, 0, 0}}, {"4", {-1, 0, 0}}, {"5", {0, 0, -1}}, {"6", {0, -1, 0}}}};

// Pip spots of a face in its own plane, as multiples of a third of the face.
std::vector<glm::vec2> Pips(int n) {
    const glm::vec2 c(0, 0), tl(-1, 1), tr(1, 1), bl(-1, -1), br(1, -1), ml(-1, 0), mr(1, 0);
    switch (n) {
    case 1:
        return {c};
    case 2:
        return {tl, br};
    case 3:
        return {tl, c, br};
    case 4:
        return {tl, tr, bl, br};
    case 5:
        return {tl, tr, c, bl, br};
    default:
        return {tl, tr, ml, mr, bl, br};
    }
}

// The turn that takes +y to the face's normal.
glm::mat4 FaceFrame(const glm::vec3& normal) {
    const glm::vec3 up(0, 1, 0);
    if (glm::length(normal - up) < 1e-4f) return glm::mat4(1.0f);
    if (glm::length(normal + up) < 1e-4f) return glm::rotate(glm::mat4(1.0f), glm::pi<float>(), glm::vec3(1, 0, 0));
    const glm::vec3 axis = glm::normalize(glm::cross(up, normal));
    return glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), axis);
}

std::shared_ptr<bb::Mesh> DieMesh(float size) {
    std::vector<bb::Mesh::Part> parts;
    parts.push_back(
        {bb::Primitives::RoundedBox(glm::vec3(size), size * 0.14f, 3), glm::mat4(1.0f), glm::vec4(1.0f), 0});
    const auto pip = bb::Primitives::Cylinder(size * 0.085f, size * 0.085f, size * 0.03f, 12);
    const float half = size * 0.5f;
    const float spread = size * 0.27f;
    for (int f = 0; f < 6; ++f) {
        const glm::mat4 frame = FaceFrame(kFaces[f].normal);
        for (const glm::vec2& spot : Pips(f + 1)) {
            const glm::mat4 local = glm::translate(glm::mat4(1.0f), glm::vec3(spot.x * spread, half, spot.y * spread));
            parts.push_back({pip, frame * local, glm::vec4(1.0f), 1});
        }
    }
    return bb::Mesh::Merge(parts);
}

// A world-space canvas lying flat, `size` world units square, with one image filling it.
bb::Image* FlatImage(Engine& engine, GameObject* parent, const char* name, float size, float y,
                     const glm::vec4& color) {
    GameObject* canvasObj = engine.CreateObject(std::string(name) + "Canvas", parent);
    auto& canvas = canvasObj->AddComponent<bb::Canvas>();
    canvas.SetRenderMode(bb::Canvas::RenderMode::World);
    // Canvas units are hundredths of the size; flat on the ground, facing up.
    bb::RectTransform::Of(*canvasObj).SetSizeDelta({100, 100});
    canvasObj->transform().SetLocalPosition({0, y, 0});
    canvasObj->transform().SetLocalEulerAngles({90, 0, 0});
    canvasObj->transform().SetLocalScale(glm::vec3(size / 100.0f));
    GameObject* imageObj = engine.CreateObject(name, canvasObj);
    auto& rect = bb::RectTransform::Of(*imageObj);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    auto& image = imageObj->AddComponent<bb::Image>();
    image.SetColor(color);
    return &image;
}

bb::ParticleBurst::Settings Burst(int count, const glm::vec4& start, const glm::vec4& end, float speed, uint64_t seed) {
    bb::ParticleBurst::Settings s;
    s.count = count;
    s.startColor = start;
    s.endColor = end;
    s.speedMin = speed * 0.5f;
    s.speedMax = speed;
    s.spreadDegrees = 70;
    s.seed = seed;
    return s;
}

} // namespace

void DiceLoopScene::RegisterTemplates(Engine& engine, const char* diceTemplate) {
    bb::Templates& t = engine.templates();
    const auto dieMesh = DieMesh(kDieSize);
    const auto pipMaterial = bb::Material::Create({0.08f, 0.08f, 0.1f, 1.0f});
    const std::string diceName = diceTemplate;

    t.Register(diceName, [dieMesh, pipMaterial, diceName](Engine& e) {
        GameObject* root = e.CreateObject(diceName);
        root->SetTag("Player");
        auto& box = root->AddComponent<bb::BoxCollider>(glm::vec3(kDieSize));
        // With the board's 0.6 and 0 this averages to 0.9 and 0.05; with the die's landed drag a
        // throw tumbles, comes to rest about half a unit from its marker (nine in ten within a
        // unit) and settles within about four seconds of the launch.
        box.SetFriction(1.2f);
        box.SetRestitution(0.1f);
        auto& body = root->AddComponent<bb::RigidBody>(1.0f);
        body.SetContinuousCollision(true);
        body.SetKinematic(true);
        auto& renderer = root->AddComponent<bb::MeshRenderer>(dieMesh, nullptr);
        renderer.SetMaterials({bb::Material::Create(glm::vec4(1.0f)), pipMaterial});
        root->AddComponent<bb::BlobShadow>(kDieSize * 0.7f);
        GameObject* faces = e.CreateObject("Faces", root);
        for (const Face& f : kFaces) {
            GameObject* marker = e.CreateObject(f.name, faces);
            marker->transform().SetLocalPosition(f.normal * (kDieSize * 0.5f));
        }
        auto& die = root->AddComponent<DicePlayer>();
        die.linePrefab = kLineTemplate;
        die.endPrefab = kMarkerTemplate;
        die.effectDestoryPrefab = kDiceEffectTemplate;
        die._renderer = &renderer;
        die.rigidbody = &body;
        return root;
    });

    t.Register(kLineTemplate, [](Engine& e) {
        GameObject* root = e.CreateObject(kLineTemplate);
        auto& line = root->AddComponent<bb::LineRenderer>();
        line.SetWidth(0.16f, 0.06f);
        line.SetUseWorldSpace(true);
        return root;
    });

    t.Register(kMarkerTemplate, [](Engine& e) {
        GameObject* root = e.CreateObject(kMarkerTemplate);
        // Child 0 is the flat canvas, its child 0 the image in the camp's colour.
        FlatImage(e, root, "Image", 1.1f, 0.03f, glm::vec4(1.0f));
        return root;
    });

    t.Register(kDiceEffectTemplate, [](Engine& e) {
        GameObject* root = e.CreateObject(kDiceEffectTemplate);
        root->AddComponent<bb::ParticleBurst>(Burst(24, {1, 0.95f, 0.6f, 1}, {1, 0.6f, 0.2f, 0}, 3.0f, 11));
        return root;
    });

    t.Register(kPadTemplate, [](Engine& e) {
        GameObject* root = e.CreateObject(kPadTemplate);
        root->transform().SetLocalScale({1.6f, 1.0f, 1.6f});
        auto& trigger = root->AddComponent<bb::BoxCollider>(glm::vec3(1.0f, 0.8f, 1.0f));
        // Tall enough to hold a die resting on the pad, low enough to miss one flying over.
        trigger.SetCenter({0, 0.4f, 0});
        trigger.SetTrigger(true);
        auto& pad = root->AddComponent<DJ>();
        pad.effPrefab = kPadEffectTemplate;
        pad.ImBg = FlatImage(e, root, "ImBg", 1.0f, 0.02f, glm::vec4(1.0f));
        pad.ImEffect = FlatImage(e, root, "ImEffect", 1.15f, 0.025f, glm::vec4(1.0f));
        auto icon = [&](const char* name, const char* text) {
            GameObject* obj = e.CreateObject(name, root);
            obj->transform().SetLocalPosition({0, 0.35f, 0});
            auto& label = obj->AddComponent<bb::TextMesh>(text);
            label.SetSize(0.45f);
            label.SetColor({1, 1, 1, 1});
            label.SetOutline({0, 0, 0, 1}, 0.08f);
            return obj;
        };
        pad.Imagex2 = icon("Imagex2", "x2");
        pad.ImageBig = icon("ImageBig", "BIG");
        return root;
    });

    t.Register(kPadEffectTemplate, [](Engine& e) {
        GameObject* root = e.CreateObject(kPadEffectTemplate);
        root->AddComponent<bb::ParticleBurst>(Burst(30, {1, 1, 1, 1}, {0.6f, 0.9f, 1, 0}, 4.0f, 12));
        return root;
    });

    const auto glassMaterial = bb::Material::Create({0.7f, 0.9f, 1.0f, 0.45f});
    glassMaterial->SetBlend(bb::Material::Blend::Alpha);
    const auto woodMaterial = bb::Material::Create({0.62f, 0.42f, 0.22f, 1.0f});
    auto obstacle = [](Engine& e, const char* name, Obstac::EnumObsType type, const glm::vec3& size,
                       const std::shared_ptr<bb::Material>& material) {
        GameObject* root = e.CreateObject(name);
        auto& body = root->AddComponent<bb::RigidBody>(1.0f);
        body.SetKinematic(true);
        root->AddComponent<bb::BoxCollider>(size).SetRestitution(0.3f);
        root->AddComponent<bb::MeshRenderer>(bb::Primitives::Box(size), material);
        root->AddComponent<Obstac>().mType = type;
        return root;
    };
    t.Register(kGlassTemplate, [obstacle, glassMaterial](Engine& e) {
        return obstacle(e, kGlassTemplate, Obstac::EnumObsType::obGlass, {1.8f, 1.2f, 0.12f}, glassMaterial);
    });
    t.Register(kWoodTemplate, [obstacle, woodMaterial](Engine& e) {
        return obstacle(e, kWoodTemplate, Obstac::EnumObsType::obWood, {1.4f, 0.8f, 0.8f}, woodMaterial);
    });

    const auto shardMesh = bb::Primitives::Box(glm::vec3(1.0f));
    t.Register(kFragmentTemplate, [shardMesh, glassMaterial](Engine& e) {
        GameObject* root = e.CreateObject(kFragmentTemplate);
        // Unit cube: Init scales it to splinter size.
        auto& box = root->AddComponent<bb::BoxCollider>(glm::vec3(1.0f));
        box.SetRestitution(0.3f);
        auto& body = root->AddComponent<bb::RigidBody>(0.02f);
        root->AddComponent<bb::MeshRenderer>(shardMesh, glassMaterial);
        root->AddComponent<EffectFarg>()._rigidbody = &body;
        return root;
    });
}

void DiceLoopScene::DressTower(Engine& engine, Tower& tower) {
    GameObject& body = tower.gameObject();
    const auto controller = bb::AnimatorControllerBuilder()
                                .Bool("Fire")
                                .State("Idle")
                                .State("Fire")
                                .Length(0.3f)
                                .Loop(false)
                                .Transition("Idle", "Fire")
                                .Blend(0.05f)
                                .When("Fire", bb::AnimCondition::Mode::True)
                                .Transition("Fire", "Idle")
                                .Blend(0.15f)
                                .When("Fire", bb::AnimCondition::Mode::False)
                                .Build();
    if (!tower._animator) tower._animator = &body.AddComponent<bb::Animator>(controller);
    if (!tower._renderer) {
        tower._renderer = &body.AddComponent<bb::MeshRenderer>(bb::Primitives::Cylinder(1.0f, 0.8f, 1.6f, 20),
                                                               bb::Material::Create(glm::vec4(1.0f)));
    }
    if (!tower._cdImage) {
        tower._cdImage = FlatImage(engine, &body, "CdImage", 1.6f, 0.82f, glm::vec4(1.0f));
        tower._cdImage->SetType(bb::Image::Type::Filled);
        tower._cdImage->SetFillMethod(bb::Image::FillMethod::Radial360);
        tower._cdImage->SetFillAmount(0);
    }
}

void DiceLoopScene::Build(Engine& engine, GameManager& game) {
    RegisterTemplates(engine, game.DicePlayerPrefab.c_str());

    game._ObstacSprits = ObstacSprit::Load(engine.resources());
    if (game.ObstacObj) {
        game.ObstacObj->transform().SetPosition({0, kObstacleHeight, 0});
        auto& spawner = game.ObstacObj->AddComponent<ObstacManager>();
        spawner.EffectFargPrefab = kFragmentTemplate;
        spawner.glassPrefab = kGlassTemplate;
        spawner.woodPrefab = kWoodTemplate;
    }

    GameObject* pads = engine.CreateObject("DJManager");
    pads->AddComponent<DJManager>().DJPrefab = kPadTemplate;

    GameObject* robot = engine.CreateObject("RobotPlayer");
    robot->AddComponent<RobotPlayer>().DiffAIList = RobotPlayer::LoadDiffAIList(engine.resources());

    // The board behind the screens: touches no widget takes land here.
    engine.CreateObject("onTouch")->AddComponent<onTouch>();

    for (Tower* tower : {game.p1Trans, game.p2Trans})
        if (tower) DressTower(engine, *tower);
}
