/*
 * Plays matches headless one after another on a single engine and reports each outcome. The
 * constructor boots to the start screen; PlayMatch then prepares the record, lets the player bot
 * act through the shared pointer, and steps until the wall reaches an end or time runs out. The
 * outcome is read from the wall's position rather than from a result screen. Engine and record
 * carry over between matches, so a match can depend on those before it.
 */
#include "harness/Simulator.h"
#include "game/data/Saturating.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"
#include "game/data/OnceData.h"
#include "game/match/CenterWall.h"
#include "game/match/DicePlayer.h"
#include "game/match/GameManager.h"
#include "game/match/ObstacManager.h"
#include "game/match/PlayerBot.h"
#include "game/replay/ReplayFile.h"
#include "game/scenes/BrawlboxScene.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"
#include "harness/MatchTally.h"
#include "harness/Scenarios.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <stdexcept>

namespace {

// The pairing screen releases the pause this long after it opens, give or take its steps.
constexpr double kPairingSeconds = 3.0;
constexpr double kPairingGrace = 0.5;
// Start-up and reloads reach the start screen well within this.
constexpr int kStartScreenSteps = 2000;

} // namespace

Simulator::Simulator(const Options& options) : options_(options) {
    engine_ = Scenarios::NewSimulationEngine(options.assets, options.dataDir, options.seed, options.save, startSave_);
    // The bot's finger goes through the UI's pointer routing, which must be there before the scene.
    if (!engine_->GetSystem<bb::UiSystem>()) engine_->AddSystem<bb::UiSystem>(*engine_);
    engine_->GetSystem<bb::UiSystem>()->Connect(pointer_);
    if (Scenarios::RunToStartScreen(*engine_, options.scene, kStartScreenSteps) < 0)
        throw std::runtime_error("simulator: the start screen did not come up");
}

Simulator::~Simulator() = default;

void Simulator::ToStartScreen() {
    for (int i = 0; i < kStartScreenSteps; ++i) {
        if (engine_->scenes().ActiveName() == BrawlboxScene::kName && !engine_->scenes().HasPending() &&
            Scenarios::AtStartScreen())
            return;
        // Steps the engine directly instead of through Step, so afterStep is not called while the
        // start screen is awaited.
        engine_->StepHeadless();
    }
    throw std::runtime_error("simulator: the start screen did not come back after the reload");
}

Simulator::Match Simulator::PlayMatch() {
    bb::Engine& e = *engine_;
    // The first match uses the scene the constructor booted; each later one starts from a reload.
    if (played_ > 0) {
        e.scenes().ReloadActive();
        e.FlushPending();
    }
    ToStartScreen();
    Match m;
    // Raised before the first Step, because Step hands played_ to afterStep as the number of the
    // match under way.
    m.index = ++played_;

    ReqData& record = OnceData::Instance()._SaveData;
    // Levels 0 to 2 are the tutorial matches.
    record.Level = std::max(record.Level, 3);
    // Set again before every match, so trophies gained or lost in one match do not shift the stage
    // of the next.
    if (options_.trophies) record.mTrophy = *options_.trophies;
    OnceData::Instance().Save();

    auto& bot = e.CreateObject("PlayerBot")->AddComponent<PlayerBot>();
    bot.pointer = &pointer_;
    bot.skill = options_.skill;
    Scenarios::EnterPairing();
    GameManager& game = *GameManager::Instance;
    // A negative obstacle value means the stage has no layout, and nothing is switched on.
    if (options_.alwaysObstacles && game.ObstacObj && game.CurrentStage().obstacle >= 0)
        game.ObstacObj->SetActive(true);
    MatchTally tally;
    // The pairing screen releases the pause when its sequence ends; a scene without one is
    // released here at the same moment.
    const double opened = e.Time();
    // Waits at most 3.0 + 0.5 = 3.5 seconds of game time. The tally already watches here, so
    // armies placed during the pairing are counted.
    while (game.isPause && e.Time() - opened < kPairingSeconds + kPairingGrace) {
        Step();
        tally.Observe(game);
    }
    // Changes nothing if the pairing has already released the pause; otherwise the match begins
    // here.
    game.isPause = false;
    const double start = e.Time();
    const float endZone = game.MAP_HIGHT - 1;
    while (true) {
        Step();
        tally.Observe(game);
        const float wallZ = CenterWall::Instance ? CenterWall::Instance->transform().Position().z : 0.0f;
        // Both signs are needed: the game has paused again and the wall stands within 1 of either
        // end. With a MAP_HIGHT of 10, endZone is 9, so a paused wall at z = 9.2 is a win and one
        // at -9.2 a loss. A missing wall reads as 0 and so does not end the match in this way.
        if (game.isPause && std::fabs(wallZ) >= endZone) {
            m.finished = true;
            m.won = wallZ >= endZone;
            break;
        }
        // Tested after the wall, so a match decided on the very last step still counts as
        // finished. Leaving here keeps finished and won false.
        if (e.Time() - start >= options_.maxMatchSeconds) break;
    }
    m.seconds = e.Time() - start;
    std::copy(std::begin(tally.dice), std::end(tally.dice), m.dice);
    std::copy(std::begin(tally.soldiers), std::end(tally.soldiers), m.soldiers);
    m.contacts = tally.ContactsPerStep();
    if (const ObstacManager* obstacles = ObstacManager::Instance)
        std::copy(std::begin(obstacles->diceTouched), std::end(obstacles->diceTouched), m.touched);
    // Taken before Level is raised and saved below; moving it past those lines could change the
    // hash of the same match.
    m.hash = StateHash(e);
    // One more match played, as the result screen would count it.
    record.Level = SaturatingAdd(record.Level, 1);
    // Reached by abandoned matches too, so they also advance Level.
    OnceData::Instance().Save();
    return m;
}

void Simulator::Step() {
    engine_->StepHeadless();
    if (options_.afterStep) options_.afterStep(played_);
}

uint64_t Simulator::StateHash(bb::Engine& engine) {
    return MatchHash::Of(engine);
}

std::string Simulator::Match::Line() const {
    char buf[200];
    // The hash is padded to 16 hex digits, and the cast makes its type match %llx on platforms
    // where uint64_t is a different type.
    std::snprintf(buf, sizeof buf, "match %d: %s in %.2f s, dice %d/%d, soldiers %d/%d, hash %016llx", index, Word(),
                  seconds, dice[0], dice[1], soldiers[0], soldiers[1], static_cast<unsigned long long>(hash));
    return buf;
}

std::string Simulator::Summary(const RunTotals<Match>& totals) {
    char buf[160];
    // The mean covers unfinished matches as well: 60 s won, 40 s lost and 900 s abandoned print 1
    // won, 1 lost, mean 333.33 s. With no matches it prints 0.00 instead of dividing by zero.
    std::snprintf(buf, sizeof buf, "simulated %zu matches: %d won, %d lost, mean %.2f s", totals.matches, totals.won,
                  totals.lost, totals.matches == 0 ? 0.0 : totals.seconds / static_cast<double>(totals.matches));
    return buf;
}

int Simulator::Main(const Options& options, uint64_t count, std::ostream& out) {
    return RunSimulation<Simulator>(options, count, out);
}
