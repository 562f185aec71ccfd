#include "game/scenes/LoadingScene.h"

#include "engine/core/Engine.h"
#include "game/screens/Loading.h"

void LoadingScene::Build(bb::Engine& engine) {
    bb::GameObject* splash = engine.CreateObject("Loading");
    splash->AddComponent<Loading>();
}
