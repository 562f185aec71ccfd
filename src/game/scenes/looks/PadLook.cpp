#include "game/scenes/looks/PadLook.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Primitives.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Image.h"
#include "game/scenes/looks/LookKit.h"
#include "game/scenes/looks/LookPalette.h"
#include "game/scenes/looks/PadPulse.h"
#include "game/units/DJ.h"

void PadLook::Dress(bb::Engine& engine, bb::GameObject& root, DJ& pad) {
    PadPulse::Parts look;
    look.pad = &pad;
    // The tile in the kind's colour (the pulse sets it once the pad knows its kind), a halo
    // around it, the background image (white, or the camp colour of the die inside) as an inner
    // panel, the highlight frame while a die is inside, and the kind's icon and label.
    look.tile = bb::Material::Create(LookPalette::kDouble);
    LookKit::Part(engine, &root, "Tile", bb::Primitives::RoundedBox({1.0f, kTileTop, 1.0f}, 0.015f, 1), look.tile,
                  {0, kTileTop * 0.5f, 0});
    look.halo =
        LookKit::FlatImage(engine, &root, "Halo", kHaloSize, kHaloLift, LookPalette::kDouble, LookKit::kPadGlowSprite);
    look.haloCanvas = look.halo->gameObject().Parent();
    look.haloScale = kHaloSize / 100.0f;
    pad.ImBg = LookKit::FlatImage(engine, &root, "ImBg", 0.8f, kTileTop + 0.004f, glm::vec4(1.0f), LookKit::kPadSprite);
    pad.ImEffect = LookKit::FlatImage(engine, &root, "ImEffect", 1.3f, kTileTop + 0.008f, glm::vec4(1.0f),
                                      LookKit::kPadGlowSprite);
    look.icon =
        LookKit::FlatImage(engine, &root, "Icon", 0.62f, kTileTop + 0.012f, LookPalette::kBig, LookKit::kBigIconSprite);
    look.labels = engine.CreateObject("Labels", &root);
    look.labels->transform().SetLocalPosition({0, PadPulse::kLabelHeight, 0});
    auto label = [&](const char* name, const char* text, glm::vec4 colour) {
        bb::GameObject* obj = engine.CreateObject(name, look.labels);
        auto& mesh = obj->AddComponent<bb::TextMesh>(text);
        // At 0.6 the far pad's label came to 13.6 px at 540x960: under the 14 px a text needs.
        mesh.SetSize(0.7f);
        mesh.SetColor(colour);
        mesh.SetOutline(LookPalette::kInk, 0.1f);
        return obj;
    };
    pad.Imagex2 = label("Imagex2", "x2", LookPalette::kDouble);
    pad.ImageBig = label("ImageBig", "BIG", LookPalette::kBig);
    root.AddComponent<PadPulse>(look);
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
