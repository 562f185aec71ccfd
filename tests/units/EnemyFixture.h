#pragma once
// A small real battle scene for soldier, wall and score-text tests: the match controller, the menu
// switcher, the registry with the shipped skin table, the ground, the centre wall and the templates,
// on the real physics. No towers, dice or screens: the soldiers are spawned by hand.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/TextMesh.h"
#include "game/match/CenterWall.h"
#include "game/match/EffectScore.h"
#include "game/match/GameManager.h"
#include "game/scenes/BattleObjects.h"
#include "game/scenes/BrawlboxScene.h"
#include "game/screens/UIManager.h"
#include "game/services/AudioManager.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"
#include "harness/Scenarios.h"

#include "../support/TempFiles.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace testing_dir {

// A temporary assets folder, removed with the object.
struct Scratch : testsupport::TempDir {
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories((path / relative).parent_path());
        std::ofstream(path / relative, std::ios::binary) << text;
    }
};

} // namespace testing_dir

namespace soldier_test {

using Action = Enemy::EnumAction;

struct Battle {
    std::unique_ptr<bb::Engine> engine;
    GameManager* game = nullptr;
    UIManager* menus = nullptr;
    EnemyManager* registry = nullptr;
    CenterWall* wall = nullptr;

    // `mapWide` widens the board (ground and wall) for crowds larger than a match's.
    explicit Battle(uint64_t seed = 1, float mapWide = 5.0f)
        : engine(Scenarios::NewEngine(BRAWLBOX_ASSETS_DIR, {}, seed)) {
        {
            bb::Engine::BuildScope scope(*engine);
            game = &engine->CreateObject("GameManager")->AddComponent<GameManager>();
            game->MAP_WIDE = mapWide;
            game->EffectScorePrefab = BrawlboxScene::kScoreTextTemplate;
            game->enemyPrefab = BrawlboxScene::kSoldierTemplate;
            BattleObjects::Build(*engine, *game);
            menus = &engine->CreateObject("Canvas")->AddComponent<UIManager>();
            engine->CreateObject("AudioManager")->AddComponent<AudioManager>();
            game->cameraGame = engine->CreateObject("CameraGame");
            game->cameraGame->transform().SetPosition(glm::vec3(0, 16, -15));
        }
        // First activations: the controller warms the pools and pauses, the switcher opens Start.
        engine->StepHeadless();
        registry = EnemyManager::Instance;
        wall = CenterWall::Instance;
        game->P_My.mPower = 1;
        game->P_Then.mPower = 1;
        game->P_My.mEnemyID = 0;
        game->P_Then.mEnemyID = 1;
        game->isPause = false;
    }

    Enemy* Spawn(bool isMy, const glm::vec3& at, bool big = false) {
        bb::GameObject* o = engine->pool().Spawn(BrawlboxScene::kSoldierTemplate, at, glm::quat(1, 0, 0, 0));
        Enemy* e = o->GetComponent<Enemy>();
        e->SetIsMy(isMy, big, -1);
        return e;
    }

    // The pool hands back the oldest released copy: cycle it until it gives this soldier's object,
    // so a test can watch one object through several lives.
    bb::GameObject* SpawnSameObject(Enemy* released, const glm::vec3& at) {
        auto& pool = engine->pool();
        for (int guard = 0; guard < 10000; ++guard) {
            bb::GameObject* o = pool.Spawn(BrawlboxScene::kSoldierTemplate, at, glm::quat(1, 0, 0, 0));
            if (o == &released->gameObject()) return o;
            pool.Release(o);
        }
        return nullptr;
    }

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            engine->StepHeadless();
    }
    void RunSeconds(double seconds) { Step(static_cast<int>(seconds / bb::Engine::kFixedStep + 0.5)); }
    // Steps until the predicate holds; false when it did not within the time.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds / bb::Engine::kFixedStep); ++i) {
            if (done()) return true;
            engine->StepHeadless();
        }
        return done();
    }

    // Shown score texts with this text.
    std::vector<EffectScore*> Texts(const std::string& text) const {
        std::vector<EffectScore*> out;
        for (EffectScore* s : engine->FindComponents<EffectScore>())
            if (s->_txtScore && s->_txtScore->Text() == text) out.push_back(s);
        return out;
    }

    // One-shot sounds started so far.
    uint64_t Sounds() const { return engine->GetSystem<bb::AudioSystem>()->OneShotCount(); }

    static bool Live(const Enemy* e) { return e->gameObject().ActiveInHierarchy() && !e->gameObject().InPool(); }
    static int ActionInt(const Enemy* e) { return e->_animator->GetInteger("ActionState"); }
    static float Z(const Enemy* e) { return e->transform().Position().z; }
    float WallZ() const { return wall->transform().Position().z; }
    void PlaceWall(float z) { wall->transform().SetPosition(glm::vec3(0.0f, 0.0f, z)); }
};

} // namespace soldier_test
