#include "game/scenes/looks/StageLook.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/match/GameManager.h"
#include "game/match/LineUpStand.h"
#include "game/scenes/DiceLoopScene.h"
#include "game/scenes/looks/DiceLook.h"
#include "game/scenes/looks/DiceMoment.h"
#include "game/scenes/looks/LookPalette.h"
#include "game/scenes/looks/StageTheme.h"

void StageLook::Build(bb::Engine& engine, GameManager& game) {
    bb::GameObject* sun = engine.CreateObject("Sun");
    // High and from the front left of the player, so faces turned to the board camera are lit.
    sun->transform().SetEulerAngles({52, 28, 0});
    auto& light = sun->AddComponent<bb::Light>();
    light.SetIntensity(0.8f);

    if (bb::GameObject* board = game.cameraGame) {
        board->transform().SetPosition({0, kBoardCameraHeight, -kBoardCameraBack});
        board->transform().SetEulerAngles({kBoardCameraPitch, 0, 0});
        auto& camera = board->AddComponent<bb::Camera>();
        camera.SetFieldOfView(kBoardCameraFov);
        // Narrower windows than the portrait reference widen the view so the board still fits across.
        camera.SetFitAspect(kReferenceAspect);
        camera.SetClipPlanes(0.5f, 120.0f);
    }

    if (bb::GameObject* menu = game.cameraUI) {
        // Framed for the smallest line-up; each rebuild of the line-up frames it anew.
        if (game.starLandTrans) {
            const glm::vec3 spot = game.starLandTrans->Position();
            const LineUpStand::Framing shot = LineUpStand::Frame(0, false);
            menu->transform().SetPosition(spot + shot.eye);
            menu->transform().LookAt(spot + shot.target);
        }
        auto& camera = menu->AddComponent<bb::Camera>();
        camera.SetFieldOfView(56.0f);
        camera.SetFitAspect(kReferenceAspect);
        camera.SetClipPlanes(0.5f, 120.0f);
        camera.SetBackgroundColor(LookPalette::kMenuSky);
    }

    ApplyTheme(engine, game, StageTheme::ForRow(0));
    DiceMoment::Install(engine, game);

    if (game._MenuDiceObj) {
        // On the stand's front corner, before the line-up, turning on itself.
        if (game.starLandTrans)
            game._MenuDiceObj->transform().SetPosition(game.starLandTrans->Position() + glm::vec3(2.7f, 1.7f, -4.6f));
        DiceLook::DressMenuDie(engine, *game._MenuDiceObj, DiceLoopScene::kDieSize * 1.5f);
    }
}

void StageLook::ApplyTheme(bb::Engine& engine, GameManager& game, const StageTheme& theme) {
    for (bb::Light* light : engine.FindComponents<bb::Light>(true)) {
        light->SetColor(glm::vec3(theme.sunColour));
        light->SetAmbient(glm::vec3(theme.ambientSky), glm::vec3(theme.ambientGround));
    }
    if (game.cameraGame)
        if (auto* camera = game.cameraGame->GetComponent<bb::Camera>()) camera->SetBackgroundColor(theme.sky);
}
