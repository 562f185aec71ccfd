#include "app/GameSession.h"

#include "engine/core/Engine.h"
#include "game/data/OnceData.h"
#include "game/match/CenterWall.h"
#include "game/match/GameManager.h"
#include "game/match/PlayerBot.h"
#include "game/scenes/BrawlboxScene.h"
#include "game/screens/UIManager.h"
#include "harness/Scenarios.h"
#include "harness/ScreenShow.h"
#include "harness/Simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Save levels below this are the tutorial matches.
constexpr int kFirstLevelWithoutTutorial = 3;

} // namespace

GameSession::GameSession(bb::Engine& engine, const AppOptions& options, bb::PointerInput* pointer)
    : engine_(engine), options_(options), pointer_(pointer) {}

namespace {
const char* MenuName(UIManager::EnumMenu m) {
    static const char* names[] = {"Empty", "Start", "Ready", "Shop", "Win", "Failed", "Setting"};
    const int i = static_cast<int>(m);
    return i >= 0 && i < 7 ? names[i] : "?";
}
} // namespace

std::string GameSession::StatusLine(bb::Engine& engine) {
    const auto* menus = UIManager::Instance;
    std::string line = "scene=" + engine.scenes().ActiveName() + " steps=" + std::to_string(engine.FixedStepCount()) +
                       " menu=" + (menus ? MenuName(menus->mMenuIndex) : "none");
    if (engine.FindComponent<OnceData>()) {
        const ReqData& record = OnceData::Instance()._SaveData;
        line += " gold=" + std::to_string(record.mGold) +
                " trophies=" + std::to_string(static_cast<long long>(record.mTrophy)) +
                " level=" + std::to_string(record.Level);
    }
    char hash[40];
    std::snprintf(hash, sizeof hash, " hash=%016llx", static_cast<unsigned long long>(Simulator::StateHash(engine)));
    return line + hash;
}

bool GameSession::MatchOver() {
    const GameManager* game = GameManager::Instance;
    const CenterWall* wall = CenterWall::Instance;
    if (!game || !wall || !game->isPause) return false;
    return std::fabs(wall->transform().Position().z) >= game->MAP_HIGHT - 1;
}

void GameSession::AfterStep() {
    // A reload is pending or under way: the objects seen now are about to go.
    if (engine_.scenes().HasPending() || engine_.scenes().ActiveName() != BrawlboxScene::kName) return;

    if (options_.quickMatch && !quickStarted_ && Scenarios::AtStartScreen()) {
        quickStarted_ = true;
        // Straight into a real match: the tutorial would hand the player's dice to the aid. Only
        // in memory; the record keeps it if the game saves it later, as after any played match.
        ReqData& record = OnceData::Instance()._SaveData;
        record.Level = std::max(record.Level, kFirstLevelWithoutTutorial);
        // The pairing screen does the set-up and releases the pause 3 s later, as in play.
        Scenarios::EnterPairing();
    }

    if (options_.show && !showPrepared_ && Scenarios::AtStartScreen()) {
        showPrepared_ = true;
        ScreenShow::Prepare(engine_, *options_.show);
    }

    if (options_.bot && GameManager::Instance && engine_.scenes().LoadCount() != botLoad_) {
        botLoad_ = engine_.scenes().LoadCount();
        auto& bot = engine_.CreateObject("PlayerBot")->AddComponent<PlayerBot>();
        bot.pointer = pointer_;
        if (options_.botSkill)
            if (const auto skill = BotSkill::Named(*options_.botSkill)) bot.skill = *skill;
        if (options_.botAim)
            // The step tells a finger that is late which offers came after its last release.
            bot.gestureOut = [this](glm::vec2 down, glm::vec2 up) {
                std::printf("bot-aim %.1f %.1f %.1f %.1f step=%llu\n", down.x, down.y, up.x, up.y,
                            static_cast<unsigned long long>(engine_.FixedStepCount()));
                std::fflush(stdout);
            };
    }
}
