#pragma once
// The game scene on the board camera's side of things, for the dice loop's tests: loaded, first
// activations run, towers held still so each test makes its own dice, the opponent AI idle (a
// fresh record has Level 0) and no tutorial (the match set-up is not run).
#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/UiSystem.h"
#include "game/match/DicePlayer.h"
#include "game/match/GameManager.h"
#include "game/match/Tower.h"
#include "game/scenes/BrawlboxScene.h"
#include "game/scenes/GameBoot.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"
#include "harness/Scenarios.h"

#include <functional>
#include <glm/gtx/quaternion.hpp>
#include <gtest/gtest.h>
#include <memory>

namespace dice_testing {

inline constexpr const char* kAssets = BRAWLBOX_ASSETS_DIR;

class DiceBoard : public ::testing::Test {
protected:
    virtual uint64_t Seed() const { return 7; }

    void SetUp() override {
        engine = Scenarios::NewEngine(kAssets, {}, Seed());
        engine->AddSystem<bb::UiSystem>(*engine);
        GameBoot::RegisterScenes(*engine, {});
        engine->scenes().LoadScene(BrawlboxScene::kName);
        engine->StepHeadless();
        ASSERT_NE(GameManager::Instance, nullptr);
        HoldTowers();
        Game().isPause = false;
    }

    GameManager& Game() { return *GameManager::Instance; }
    PlayerManager& Side(bool isMy) { return isMy ? Game().P_My : Game().P_Then; }
    std::vector<Enemy*>& Soldiers(bool isMy) {
        return isMy ? EnemyManager::Instance->MyEnemyList : EnemyManager::Instance->ThenEnemyList;
    }

    // Stops the towers' own cool-downs, so only the test makes dice.
    void HoldTowers() {
        for (Tower* t : {Game().p1Trans, Game().p2Trans})
            t->_cdTime = 1e9;
    }

    // A die made by the camp's tower and taken into its hand (emptied first: only a launch frees it).
    DicePlayer* Hand(bool isMy) {
        Tower* tower = isMy ? Game().p1Trans : Game().p2Trans;
        tower->AddPlayer(isMy);
        Side(isMy)._Dice = nullptr;
        Side(isMy).OnUpDate();
        return Side(isMy)._Dice;
    }

    void Run(double seconds) {
        const int steps = static_cast<int>(seconds / bb::Engine::kFixedStep + 0.5);
        for (int i = 0; i < steps; ++i)
            engine->StepHeadless();
    }
    // Steps until the condition holds; false if it did not within the time.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        const int steps = static_cast<int>(maxSeconds / bb::Engine::kFixedStep + 0.5);
        for (int i = 0; i < steps; ++i) {
            if (done()) return true;
            engine->StepHeadless();
        }
        return done();
    }

    // The rotation that turns face `face` ("1".."6") of a die to the top.
    static glm::quat FaceUp(const DicePlayer& die, int face) {
        const bb::GameObject* marker = die.gameObject().Child(0)->FindChild(std::to_string(face));
        const glm::vec3 local = glm::normalize(marker->transform().LocalPosition());
        return glm::rotation(local, glm::vec3(0, 1, 0));
    }

    // A die of the camp lying still on the ground at (x, z) with `face` up, thrown and landed: in Move
    // with its marker hidden, so the settle test runs from the next step.
    DicePlayer* RestingDie(bool isMy, int face, float x, float z) {
        DicePlayer* die = Hand(isMy);
        die->rigidbody->SetKinematic(false);
        die->transform().SetRotation(FaceUp(*die, face));
        die->transform().SetPosition({x, DicePlayer::kRestHeight, z});
        die->rigidbody->SetVelocity(glm::vec3(0.0f));
        die->rigidbody->SetAngularVelocity(glm::vec3(0.0f));
        die->mState = DicePlayer::EnumDiceState::Move;
        die->SetVisibleLine(false);
        return die;
    }

    std::unique_ptr<bb::Engine> engine;
};

} // namespace dice_testing
