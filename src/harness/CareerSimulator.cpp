/*
 * Plays a whole career without a display by pressing the game's own buttons. PlayMatch is the
 * cycle: wait for the start screen, spend gold in Upgrade and Shop, let a PlayerBot play, then
 * leave through Result, which makes the scene reload for the next call. Bot and menus share
 * pointer_, and time passes only through Step, which Tap and StepUntil also use. Figures are taken
 * at set points in the cycle, since the save record is live and changes with purchases and
 * rewards.
 */
#include "harness/CareerSimulator.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/data/OnceData.h"
#include "game/match/GameManager.h"
#include "game/match/ObstacManager.h"
#include "game/match/PlayerBot.h"
#include "game/replay/ReplayFile.h"
#include "game/scenes/BrawlboxScene.h"
#include "game/scenes/ScreenLayouts.h"
#include "game/screens/AdOverlay.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIGameStart.h"
#include "game/screens/UIManager.h"
#include "game/screens/UIReady.h"
#include "game/screens/UIShop.h"
#include "harness/MatchTally.h"
#include "harness/Scenarios.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <stdexcept>

namespace {

using Menu = UIManager::EnumMenu;

// Counted in engine steps, not seconds, and used for the first start as well as for each return to
// the start screen.
constexpr int kCareerStartScreenSteps = 3000;
// A rewarded video asked for on a screen plays, rewards and closes well within this.
constexpr double kVideoWait = 40;

bool Covered(bb::Engine& e) {
    auto* overlay = e.FindComponent<AdOverlay>();
    return overlay && overlay->Covering();
}

bool Pressable(const bb::Button* b) {
    return b && b->gameObject().ActiveInHierarchy() && b->IsInteractable();
}

} // namespace

CareerSimulator::CareerSimulator(const Options& options) : options_(options) {
    engine_ = Scenarios::NewSimulationEngine(options.assets, options.dataDir, options.seed, options.save, startSave_);
    ScreenLayouts::EnsureUi(*engine_);
    // The buttons and the dice take the same pointer, as one finger.
    engine_->GetSystem<bb::UiSystem>()->Connect(pointer_);
    // A negative result means that the step limit ran out.
    if (Scenarios::RunToStartScreen(*engine_, options.scene, kCareerStartScreenSteps) < 0)
        throw std::runtime_error("career: the start screen did not come up");
}

CareerSimulator::~CareerSimulator() = default;

void CareerSimulator::Step(int n) {
    for (int i = 0; i < n; ++i) {
        engine_->StepHeadless();
        // The hook receives the number of the current match. Steps spent waiting for the start
        // screen still carry the previous number, because played_ rises after that wait.
        if (options_.afterStep) options_.afterStep(played_);
    }
}

// The condition is tested before the clock, so one that already holds costs no step and one met on
// the last step still counts. The limit is in engine time.
bool CareerSimulator::StepUntil(const std::function<bool()>& done, double seconds) {
    const double until = engine_->Time() + seconds;
    while (!done()) {
        if (engine_->Time() >= until) return false;
        Step();
    }
    return true;
}

// Presses and releases at the widget's centre, then runs one step so the game can react. A missing
// widget is ignored and takes no step.
void CareerSimulator::Tap(const bb::GameObject* widget) {
    if (!widget) return;
    // A finger waits for the ad in front of the game to go.
    StepUntil([&] { return !Covered(*engine_); }, kVideoWait);
    const glm::vec2 at = engine_->GetSystem<bb::UiSystem>()->ScreenRect(*widget).Center();
    pointer_.Dispatch({bb::PointerEvent::Kind::Down, at, 0});
    pointer_.Dispatch({bb::PointerEvent::Kind::Up, at, 0});
    Step();
}

void CareerSimulator::ToStartScreen() {
    for (int i = 0; i < kCareerStartScreenSteps; ++i) {
        // The scene's name alone is not enough: during a reload the old scene can still be active
        // under the same name, so a pending load has to be ruled out too.
        if (engine_->scenes().ActiveName() == BrawlboxScene::kName && !engine_->scenes().HasPending() &&
            Scenarios::AtStartScreen() && UIGameStart::Instance)
            return;
        Step();
    }
    throw std::runtime_error("career: the start screen did not come back");
}

void CareerSimulator::Upgrade() {
    UIGameStart& screen = *UIGameStart::Instance;
    OnceData& data = OnceData::Instance();
    // Cheapest affordable step first; a step offered for a video is watched once per visit.
    bool watched[2] = {false, false};
    // Prices and gold are read afresh each round, since a purchase changes both. With 500 gold and
    // prices of 300 and 200 the second is bought first, then the first with the remaining 300. The
    // limit of 40 ends the visit even if a tap has no effect.
    for (int round = 0; round < 40; ++round) {
        const ReqData& record = data._SaveData;
        const int top = static_cast<int>(data._enemyUpdates.size()) - 1;
        bb::Button* buttons[2] = {screen._ButtonEnemyNum, screen._ButtonEnemyPower};
        const int levels[2] = {record.myStarNumLv, record.myStarPowerLv};
        int best = -1, bestPrice = 0;
        for (int k = 0; k < 2; ++k) {
            // A level at the table's last index has no further step to buy.
            if (levels[k] >= top) continue;
            const EnemyUpdate& row = data._enemyUpdates[levels[k]];
            const int price = k == 0 ? row.Nmoney : row.Pmoney;
            // A price below 1 marks a step offered for a video. It is taken as soon as it is met,
            // before any purchase in that round.
            if (price < 1) {
                if (watched[k]) continue;
                watched[k] = true;
                Tap(&buttons[k]->gameObject());
                // The video's reward (if the SDK gives one) lands two steps after it; then its screen closes.
                StepUntil([&] { return Covered(*engine_); }, kVideoWait);
                StepUntil([&] { return !Covered(*engine_); }, kVideoWait);
                Step(5);
                // Marks a round spent on a video. The levels may have changed, so the choice
                // begins again, whereas -1 means nothing is affordable and ends the visit.
                best = -2;
                break;
            }
            if (record.mGold >= price && (best < 0 || price < bestPrice)) {
                best = k;
                bestPrice = price;
            }
        }
        if (best == -2) continue;
        if (best < 0) return;
        Tap(&buttons[best]->gameObject());
    }
}

void CareerSimulator::Shop() {
    UIManager& menus = *UIManager::Instance;
    Tap(menus.menuStar->FindChild("Shop"));
    UIShop* shop = menus.menuShop->GetComponent<UIShop>();
    if (!shop || !menus.menuShop->ActiveSelf()) return;
    // The opening has unlocked what the trophies allow; the cheapest affordable skin is bought.
    OnceData& data = OnceData::Instance();
    int pick = -1;
    for (int i = 0; i < ReqData::kShopItems; ++i) {
        // Only skins in state 1 are considered. Equal prices go to the lower index because of the
        // strict comparison.
        if (data._SaveData.ArrShopEnemy[i] != 1) continue;
        const int price = data._shopDate[i].StoreMoney;
        if (price <= data._SaveData.mGold && (pick < 0 || price < data._shopDate[pick].StoreMoney)) pick = i;
    }
    if (pick >= 0) {
        // The shop shows nine skins a page: index 13 is on page 1, so one turn from page 0 brings
        // up its cell.
        for (int turns = 0; turns < 3 && shop->mPageIndex != pick / 9; ++turns)
            Tap(menus.menuShop->FindChild("PageForward"));
        Tap(&shop->cellObject[pick]->gameObject());
    }
    Tap(menus.menuShop->FindChild("Close"));
}

void CareerSimulator::Result(bool& won, bool& finished) {
    UIManager& menus = *UIManager::Instance;
    // Taken before any tap, so a later reload shows up as a higher count.
    const int loads = engine_->scenes().LoadCount();
    // With neither result menu open the match ran out of time. Reloading the scene abandons it, so
    // the next PlayMatch can still reach a start screen, and won keeps the value it came with.
    if (menus.mMenuIndex != Menu::Win && menus.mMenuIndex != Menu::Failed) {
        finished = false;
        engine_->scenes().ReloadActive();
        Step();
        return;
    }
    finished = true;
    won = menus.mMenuIndex == Menu::Win;
    UIGameOver& result = *UIGameOver::Instance;
    // Payment shows as coins in flight or as a reload that has already happened. The load count is
    // tested first, so result is not consulted once its scene has been replaced.
    auto paying = [&] { return engine_->scenes().LoadCount() > loads || result.CoinsInFlight() > 0; };
    // Three times the gold if the video rewards; otherwise the plain Continue.
    Tap(&result.BtnContinueX3->gameObject());
    // Allows 5 seconds for the ad or the payment to begin, then waits for the ad to end. If no
    // payment follows within another second, the video gave no reward and the plain button is
    // used.
    StepUntil([&] { return paying() || Covered(*engine_); }, 5);
    StepUntil([&] { return paying() || !Covered(*engine_); }, kVideoWait);
    if (!StepUntil(paying, 1)) Tap(&result.BtnContinue->gameObject());
    if (!StepUntil([&] { return engine_->scenes().LoadCount() > loads; }, 30))
        throw std::runtime_error("career: the result screen did not reload the scene");
}

CareerSimulator::Match CareerSimulator::PlayMatch() {
    ToStartScreen();
    Match m;
    m.index = ++played_;
    Upgrade();
    Shop();

    // A reference to the live record, so the reads after Result see the new trophies and gold.
    // What describes the start is copied here, after the shopping and before the match can change
    // it.
    const ReqData& record = OnceData::Instance()._SaveData;
    m.stage = UIGameStart::Instance->GetTrophyLv();
    m.tutorial = record.Level < 3;
    m.armyLevel = record.myStarNumLv;
    m.powerLevel = record.myStarPowerLv;
    m.skin = GameManager::Instance->P_My.mEnemyID;
    // Taken after the purchases so that spending does not count against the match: 500 gold less a
    // 300 upgrade leaves 200, and ending at 260 counts as 60 earned.
    const int goldBefore = record.mGold;
    MatchTally tally;
    double startedAt = -1, endedAt = -1;

    auto& bot = engine_->CreateObject("PlayerBot")->AddComponent<PlayerBot>();
    bot.pointer = &pointer_;
    bot.skill = options_.skill;
    Tap(UIManager::Instance->menuStar->FindChild("Start"));
    auto over = [] {
        const Menu menu = UIManager::Instance->mMenuIndex;
        return menu == Menu::Win || menu == Menu::Failed;
    };
    const double until = engine_->Time() + options_.maxMatchSeconds;
    while (!over() && engine_->Time() < until) {
        // The tutorial ends when its close button has come in.
        if (UIReady* ready = UIReady::Instance; ready && GameManager::Instance->mHelp > 0) {
            bb::Button* close = ready->_HelpCloseButton;
            const auto* image = close ? close->gameObject().GetComponent<bb::Image>() : nullptr;
            // The button must have faded in completely as well as being pressable.
            if (Pressable(close) && image && image->Color().a >= 1.0f) {
                Tap(&close->gameObject());
                // Tap has already run a step, so the loop tests its conditions again before taking
                // another.
                continue;
            }
        }
        Step();
        const GameManager& game = *GameManager::Instance;
        tally.Observe(game);
        if (startedAt < 0 && !game.isPause) startedAt = engine_->Time();
        // Caught on the first step that reports the end. The obstacle figures are copied here
        // because Result later replaces the scene that holds them.
        if (endedAt < 0 && game.isOver) {
            endedAt = engine_->Time();
            if (const ObstacManager* obstacles = ObstacManager::Instance) {
                m.obstacles = obstacles->gameObject().ActiveSelf();
                std::copy(std::begin(obstacles->diceTouched), std::end(obstacles->diceTouched), m.touched);
            }
        }
    }
    // Runs from the first unpaused step to the end of play, so 12 to 75 gives 63 seconds without
    // the result screen. A match cut off by the limit counts up to now, and one that never left
    // the pause counts 0.
    m.seconds = startedAt < 0 ? 0 : (endedAt < 0 ? engine_->Time() : endedAt) - startedAt;
    std::copy(std::begin(tally.dice), std::end(tally.dice), m.dice);
    std::copy(std::begin(tally.soldiers), std::end(tally.soldiers), m.soldiers);
    m.faces = tally.faces;
    m.contacts = tally.ContactsPerStep();
    // Has to come before the record is read below, because the reward is paid while leaving the
    // result screen.
    Result(m.won, m.finished);
    m.trophies = record.mTrophy;
    m.gold = record.mGold;
    m.goldEarned = record.mGold - goldBefore;
    m.hash = RecordHash(*engine_);
    return m;
}

std::string CareerSimulator::Match::Line() const {
    char buf[260];
    std::snprintf(buf, sizeof buf,
                  "match %d: stage %d%s, %s, trophies %.0f, gold %d, army lv %d, power lv %d, skin %d, hash %016llx",
                  index, stage, tutorial ? " (tutorial)" : "", Word(), trophies, gold, armyLevel, powerLevel, skin,
                  static_cast<unsigned long long>(hash));
    return buf;
}

std::string CareerSimulator::Summary(const RunTotals<Match>& totals) {
    // An empty run's last match is a default one: trophies and gold 0.
    char buf[200];
    std::snprintf(buf, sizeof buf, "career %zu matches: %d won, %d lost, trophies %.0f, gold %d", totals.matches,
                  totals.won, totals.lost, totals.last.trophies, totals.last.gold);
    return buf;
}

// Combines the saved record with the number of fixed steps and random draws. Two runs that end
// with the same save but took a different course to it can thus still be told apart.
uint64_t CareerSimulator::RecordHash(bb::Engine& engine) {
    StateHasher h;
    h.Text(OnceData::Instance()._SaveData.ToJson());
    h.Value(engine.FixedStepCount());
    h.Value(engine.random().DrawCount());
    return h.Hash();
}

int CareerSimulator::Main(const Options& options, uint64_t count, std::ostream& out) {
    return RunSimulation<CareerSimulator>(options, count, out);
}
