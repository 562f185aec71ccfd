/*
 * Registers the templates for the dice, their throw line and marker, the pads, the obstacles and
 * the splinters, then sets up the objects that stand in the scene from the start. Build runs the
 * whole sequence, and the controller must already carry the die template's name, the towers and
 * the obstacle root when it is called. Each template is a factory that makes a fresh root, adds
 * its components and returns it, while meshes and some materials are made once and shared between
 * copies. Components refer to other templates by name, not by pointer.
 */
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
#include "game/match/ObstacleKind.h"
#include "game/match/Tower.h"
#include "game/match/onTouch.h"
#include "game/scenes/looks/DiceLook.h"
#include "game/scenes/looks/ObstacleLook.h"
#include "game/scenes/looks/PadLook.h"
#include "game/scenes/looks/TowerLook.h"
#include "game/units/DJ.h"
#include "game/units/DJManager.h"
#include "game/units/RobotPlayer.h"

#include <array>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

namespace {

using bb::Engine;
using bb::GameObject;

// Face markers: name, outward direction, on the faces that show their number of pips.
struct Face {
    const char* name;
    // Unit direction from the die's centre, in the die's own space; scaled by half the edge it
    // lands on the face.
    glm::vec3 normal;
};
// Index i holds the direction of the face with i + 1 pips, so the names below must keep this
// order.
constexpr auto& kPipFaces = DiceLook::kFaceNormals;
constexpr std::array<Face, 6> kFaces{{{"1", kPipFaces[0]},
                                      {"2", kPipFaces[1]},
                                      {"3", kPipFaces[2]},
                                      {"4", kPipFaces[3]},
                                      {"5", kPipFaces[4]},
                                      {"6", kPipFaces[5]}}};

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
    // For a size of 1.6 the scale is 0.016, and 100 canvas units come out 1.6 world units wide,
    // provided the parent itself is not scaled.
    canvasObj->transform().SetLocalScale(glm::vec3(size / 100.0f));
    GameObject* imageObj = engine.CreateObject(name, canvasObj);
    auto& rect = bb::RectTransform::Of(*imageObj);
    // Anchors on opposite corners with a zero size delta stretch the image over the whole canvas,
    // whatever its size.
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    auto& image = imageObj->AddComponent<bb::Image>();
    image.SetColor(color);
    return &image;
}

} // namespace

void DiceLoopScene::RegisterTemplates(Engine& engine, const char* diceTemplate) {
    bb::Templates& t = engine.templates();
    const auto dieMesh = DiceLook::DieMesh(kDieSize);
    const auto pipMaterial = DiceLook::PipMaterial();
    // An owned copy for the factory to capture: the caller's pointer comes from a string that may
    // change or go away before a die is made.
    const std::string diceName = diceTemplate;

    t.Register(diceName, [dieMesh, pipMaterial, diceName](Engine& e) {
        GameObject* root = e.CreateObject(diceName);
        root->SetTag("Player");
        auto& box = root->AddComponent<bb::BoxCollider>(glm::vec3(kDieSize));
        // With the board's 0.6 and 0 this averages to 0.9 and 0.05; with the die's landed drag a
        // throw tumbles, comes to rest about 0.7 from its marker (nine in ten within 1.4) and
        // settles within about four seconds of the launch.
        box.SetFriction(1.2f);
        box.SetRestitution(0.1f);
        auto& body = root->AddComponent<bb::RigidBody>(1.0f);
        // A thrown die can cover more than a thin collider's depth in one step; continuous
        // collision catches the hit in between.
        body.SetContinuousCollision(true);
        // Starts kinematic, so gravity and contacts leave the die where it is put until this is
        // switched off.
        body.SetKinematic(true);
        auto& renderer = root->AddComponent<bb::MeshRenderer>(dieMesh, nullptr);
        // Slot order must match the mesh's parts. The first material is new for each die, so
        // tinting one die leaves the others alone; the pip material is shared by all of them.
        renderer.SetMaterials({bb::Material::Create(glm::vec4(1.0f)), pipMaterial});
        root->AddComponent<bb::BlobShadow>(kDieSize * 0.7f);
        GameObject* faces = e.CreateObject("Faces", root);
        for (const Face& f : kFaces) {
            GameObject* marker = e.CreateObject(f.name, faces);
            // Half an edge along the normal is the centre of the face. As descendants of the root
            // the markers turn with the die, so their world positions follow its pose.
            marker->transform().SetLocalPosition(f.normal * (kDieSize * 0.5f));
        }
        // Added after the renderer and the body, because it is handed pointers to both.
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
        // Points are given in world positions, so moving or turning the line's object does not
        // shift them.
        line.SetUseWorldSpace(true);
        return root;
    });

    // Child 0 is the flat canvas, its child 0 the image in the camp's colour.
    t.Register(kMarkerTemplate, [](Engine& e) { return DiceLook::Marker(e, kMarkerTemplate); });

    t.Register(kDiceEffectTemplate, [](Engine& e) {
        GameObject* root = e.CreateObject(kDiceEffectTemplate);
        DiceLook::DressPayoffEffect(*root);
        return root;
    });

    t.Register(kPadTemplate, [](Engine& e) {
        GameObject* root = e.CreateObject(kPadTemplate);
        // Widens the pad to 1.6 by 1.6 while leaving height unscaled, so the trigger's 0.8 height,
        // centred at 0.4, reaches from the pad's base up to 0.8.
        root->transform().SetLocalScale({1.6f, 1.0f, 1.6f});
        auto& trigger = root->AddComponent<bb::BoxCollider>(glm::vec3(1.0f, 0.8f, 1.0f));
        // Tall enough to hold a die resting on the pad, low enough to miss one flying over.
        trigger.SetCenter({0, 0.4f, 0});
        // A trigger reports overlaps without pushing back, so a die passes into the pad's volume
        // and rests on the ground below.
        trigger.SetTrigger(true);
        auto& pad = root->AddComponent<DJ>();
        pad.effPrefab = kPadEffectTemplate;
        PadLook::Dress(e, *root, pad);
        return root;
    });

    t.Register(kPadEffectTemplate, [](Engine& e) {
        GameObject* root = e.CreateObject(kPadEffectTemplate);
        PadLook::DressClaimEffect(*root);
        return root;
    });

    // One template a kind of obstacle; fragments are the shattering kind's splinters.
    std::shared_ptr<bb::Material> glassMaterial;
    for (const ObstacleKind& kind : ObstacleKind::All()) {
        const auto material = ObstacleLook::Material(kind);
        // Remembered for the splinters registered after the loop. If several kinds shatter, the
        // last one's material is used; if none does, it stays null.
        if (kind.shatters) glassMaterial = material;
        // The kind is captured by reference, so the table behind All() has to outlive these
        // templates. The material is a shared pointer, one for all obstacles of the kind.
        t.Register(kind.templateName, [&kind, material](Engine& e) {
            GameObject* root = e.CreateObject(kind.templateName);
            auto& body = root->AddComponent<bb::RigidBody>(1.0f);
            // Kinematic, so a die bounces off without shoving the obstacle away.
            body.SetKinematic(true);
            root->AddComponent<bb::BoxCollider>(kind.size).SetRestitution(0.3f);
            ObstacleLook::Dress(*root, kind, material);
            root->AddComponent<Obstac>().mType = kind.type;
            return root;
        });
    }

    // The same unit cube as the fragment's collider, so one scale on the root fits both.
    const auto shardMesh = bb::Primitives::Box(glm::vec3(1.0f));
    // Must stay after the loop: the material is captured by value here, and earlier it would still
    // be null.
    t.Register(kFragmentTemplate, [shardMesh, glassMaterial](Engine& e) {
        GameObject* root = e.CreateObject(kFragmentTemplate);
        // Unit cube: Init scales it to splinter size.
        auto& box = root->AddComponent<bb::BoxCollider>(glm::vec3(1.0f));
        box.SetRestitution(0.3f);
        // A fiftieth of the die's mass, so splinters hardly deflect a die they touch.
        auto& body = root->AddComponent<bb::RigidBody>(0.02f);
        root->AddComponent<bb::MeshRenderer>(shardMesh, glassMaterial);
        root->AddComponent<EffectFarg>()._rigidbody = &body;
        return root;
    });
}

// The look goes first and may supply its own animator, renderer or cooldown image; the checks
// below fill in only what it left null, so nothing is added twice.
void DiceLoopScene::DressTower(Engine& engine, Tower& tower) {
    TowerLook::Dress(engine, tower);
    GameObject& body = tower.gameObject();
    // The "Fire" flag alone drives both transitions. The 0.3 second state does not loop, and the
    // way back to "Idle" waits for the flag to be cleared. The blend in is short, 0.05, so a shot
    // shows at once, and the blend out is softer at 0.15.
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
        // An empty fill draws nothing; raising the amount toward 1 sweeps the image round the full
        // circle.
        tower._cdImage->SetFillAmount(0);
    }
}

// Templates are registered before the spawners that name them exist. The obstacle root and either
// tower may be null and are then skipped.
void DiceLoopScene::Build(Engine& engine, GameManager& game) {
    RegisterTemplates(engine, game.DicePlayerPrefab.c_str());

    game._ObstacSprits = ObstacSprit::Load(engine.resources());
    if (game.ObstacObj) {
        // Raises the obstacle root to the obstacles' height, at the middle of the board.
        game.ObstacObj->transform().SetPosition({0, kObstacleHeight, 0});
        auto& spawner = game.ObstacObj->AddComponent<ObstacManager>();
        spawner.EffectFargPrefab = kFragmentTemplate;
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
