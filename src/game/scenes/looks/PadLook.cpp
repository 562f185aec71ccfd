#include "game/scenes/looks/PadLook.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Primitives.h"
#include "engine/render/TextMesh.h"
#include "game/scenes/looks/LookKit.h"
#include "game/scenes/looks/LookPalette.h"
#include "game/units/DJ.h"

void PadLook::Dress(bb::Engine& engine, bb::GameObject& root, DJ& pad) {
    LookKit::Part(engine, &root, "Tile", bb::Primitives::RoundedBox({1.0f, kTileTop, 1.0f}, 0.015f, 1),
                  bb::Material::Create(LookPalette::kPadBase), {0, kTileTop * 0.5f, 0});
    pad.ImBg =
        LookKit::FlatImage(engine, &root, "ImBg", 0.94f, kTileTop + 0.004f, glm::vec4(1.0f), LookKit::kPadSprite);
    pad.ImEffect = LookKit::FlatImage(engine, &root, "ImEffect", 1.3f, kTileTop + 0.008f, glm::vec4(1.0f),
                                      LookKit::kPadGlowSprite);
    auto label = [&](const char* name, const char* text, glm::vec4 colour) {
        bb::GameObject* obj = engine.CreateObject(name, &root);
        obj->transform().SetLocalPosition({0, 0.42f, 0});
        auto& mesh = obj->AddComponent<bb::TextMesh>(text);
        mesh.SetSize(0.55f);
        mesh.SetColor(colour);
        mesh.SetOutline(LookPalette::kInk, 0.12f);
        return obj;
    };
    pad.Imagex2 = label("Imagex2", "x2", LookPalette::kDouble);
    pad.ImageBig = label("ImageBig", "BIG", LookPalette::kBig);
}

void PadLook::DressClaimEffect(bb::GameObject& root) {
    bb::ParticleBurst::Settings column;
    column.count = 30;
    column.lifetime = 0.8f;
    column.speedMin = 2.0f;
    column.speedMax = 5.0f;
    column.spreadDegrees = 20.0f;
    column.emitRadius = 0.6f;
    column.gravity = -2.0f;
    column.startSize = 0.25f;
    column.endSize = 0.05f;
    column.startColor = glm::vec4(1.0f, 1.0f, 0.8f, 1.0f);
    column.endColor = glm::vec4(1.0f, 0.7f, 0.2f, 0.0f);
    column.additive = true;
    column.seed = 12;
    root.AddComponent<bb::ParticleBurst>(column);
}
