#include "game/scenes/BrawlboxScene.h"

#include "engine/core/Engine.h"
#include "game/match/GameManager.h"
#include "game/match/Tower.h"
#include "game/scenes/BattleObjects.h"
#include "game/scenes/DiceLoopScene.h"
#include "game/scenes/ScreenLayouts.h"
#include "game/scenes/looks/StageLook.h"
#include "game/screens/UIManager.h"
#include "game/services/AudioManager.h"
#include "game/services/JniAndroid.h"

namespace {

Tower* MakeTower(bb::Engine& engine, const char* name, bool isMy, float z) {
    bb::GameObject* body = engine.CreateObject(name);
    body->transform().SetPosition({0, 0, z});
    body->transform().SetEulerAngles(isMy ? glm::vec3(0) : glm::vec3(0, 180, 0));
    bb::GameObject* turret = engine.CreateObject("Turret", body);
    turret->transform().SetLocalPosition({0, 2, 0});
    auto& tower = body->AddComponent<Tower>();
    tower.isMy = isMy;
    tower.towerTran = &turret->transform();
    return &tower;
}

bb::GameObject* MakeCamera(bb::Engine& engine, const char* name, const glm::vec3& at, const glm::vec3& target) {
    bb::GameObject* camera = engine.CreateObject(name);
    camera->transform().SetPosition(at);
    camera->transform().LookAt(target);
    return camera;
}

} // namespace

void BrawlboxScene::Build(bb::Engine& engine, const SceneOptions& options) {
    // The controller comes first: its creation initialises the data store that every later
    // creation hook may read.
    bb::GameObject* controller = engine.CreateObject("GameManager");
    auto& game = controller->AddComponent<GameManager>();
    game.isChinese = options.chinese.value_or(true);
    game.DicePlayerPrefab = kDiceTemplate;
    game.EffectScorePrefab = kScoreTextTemplate;
    game.enemyPrefab = kSoldierTemplate;

    // The scene's sound and vibration bridges. The music loop starts with the scene, once the
    // manager's creation hook (held back while the scene is built) has given it its sources.
    bb::GameObject* sound = engine.CreateObject("AudioManager");
    sound->AddComponent<AudioManager>();
    engine.scheduler().After(sound, 0.0, [sound] {
        if (auto* audio = sound->GetComponent<AudioManager>()) audio->PlayMusic(Sounds::Music);
    });
    engine.CreateObject("JniAndroid")->AddComponent<JniAndroid>();

    const float endZone = game.MAP_HIGHT + 1.5f;
    game.p1Trans = MakeTower(engine, "TowerMy", true, -endZone);
    game.p2Trans = MakeTower(engine, "TowerThen", false, endZone);

    // The start-screen line-up stands off the board, where only the menu camera looks.
    const glm::vec3 starLand(40, 0, 0);
    bb::GameObject* spot = engine.CreateObject("StarLand");
    spot->transform().SetPosition(starLand);
    game.starLandTrans = &spot->transform();
    game._MenuDiceObj = engine.CreateObject("MenuDice");
    game._MenuDiceObj->transform().SetPosition(starLand + glm::vec3(2.5f, 1, -6.5f));
    game.cameraUI =
        MakeCamera(engine, "CameraUI", starLand + glm::vec3(0, 3.5f, -13), starLand + glm::vec3(0, 0.5f, -2));
    game.cameraGame = MakeCamera(engine, "CameraGame", {0, 16, -15}, {0, 0, -1});
    game.ObstacObj = engine.CreateObject("ObstacObj");
    BattleObjects::Build(engine, game);
    DiceLoopScene::Build(engine, game);
    StageLook::Build(engine, game);

    bb::GameObject* canvas = engine.CreateObject("Canvas");
    auto& menus = canvas->AddComponent<UIManager>();
    for (const UIManager::Panel& panel : UIManager::Panels()) {
        bb::GameObject* p = engine.CreateObject(panel.objectName, canvas);
        p->SetActive(false); // the switcher shows the start screen when it first becomes active
        menus.*panel.field = p;
    }
    ScreenLayouts::Build(engine, game, menus);
}
