// Two starting armies fight a match to its end in the real game scene, without dice: the match set-up
// of the pairing screen, the pause cleared as the pairing sequence would, and nothing else.
#include "engine/core/Engine.h"
#include "game/data/OnceData.h"
#include "game/match/CenterWall.h"
#include "game/match/GameManager.h"
#include "game/match/Tower.h"
#include "game/screens/UIManager.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"
#include "harness/Scenarios.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Soldier counts and the power of a single soldier for both sides, from which a match is set up.
struct BattleArmies {
    int mine;
    float myPower;
    int theirs;
    float theirPower;
};

// The times stay at -1 and the menu at Ready when the match doesn't get that far, so a timeout can
// be told from a result. It holds plain values and outlives the engine it was read from.
struct Outcome {
    UIManager::EnumMenu menu = UIManager::EnumMenu::Ready;
    double endedAt = -1;    // game time the wall reached an end zone
    double switchedAt = -1; // game time the menu switched to the result
    float wallZ = 0;
    size_t myLeft = 0, theirLeft = 0;
};

// Owns one engine for one match. Call SetUp before Play, and check for a fatal failure in between:
// a failed assertion returns from SetUp but not from the test that called it.
class FullMatch {
public:
    explicit FullMatch(uint64_t seed = 7) : engine_(Scenarios::NewEngine(BRAWLBOX_ASSETS_DIR, {}, seed)) {
        // Past the three tutorial matches, so the wall follows the soldiers.
        engine_->prefs().SetString("BrawlboxSave", R"({"mGold":0,"mTrophy":0,"myPlayerName":"T","Level":5})");
    }

    // Start screen, then the pairing screen's set-up with these armies, then the pause cleared.
    void SetUp(const BattleArmies& a) {
        // The save was written in the constructor, before this run to the start screen, so the
        // game finds it when it loads.
        ASSERT_GT(Scenarios::RunToStartScreen(*engine_), 0);
        GameManager& game = *GameManager::Instance;
        // No dice: the towers stay out of it.
        game.p1Trans->gameObject().SetActive(false);
        game.p2Trans->gameObject().SetActive(false);
        // Powers and stage ranges must be in place before the two calls below: StartEnemy builds
        // the player's army from them, and EnterPairing moves it to the board and spawns the
        // opponents.
        game.P_My.mNumber = a.mine;
        game.P_My.mPower = a.myPower;
        game.P_Then.mPower = a.theirPower;
        const std::string range = std::to_string(a.theirs) + "-" + std::to_string(a.theirs);
        for (auto& stage : OnceData::Instance()._StageDates) {
            stage.ainumber = range;
            stage.obstacle = -1;
        }
        game.StartEnemy(true);
        Scenarios::EnterPairing();
        ASSERT_EQ(EnemyManager::Instance->MyEnemyList.size(), static_cast<size_t>(a.mine));
        ASSERT_EQ(EnemyManager::Instance->ThenEnemyList.size(), static_cast<size_t>(a.theirs));
        game.isPause = false;
    }

    // Advances the game in fixed steps until a result menu opens or the time is used up. At 0.02
    // seconds a step, 120 seconds are about 6000 steps.
    Outcome Play(double maxSeconds) {
        Outcome o;
        GameManager& game = *GameManager::Instance;
        for (int i = 0; i < static_cast<int>(maxSeconds / bb::Engine::kFixedStep); ++i) {
            engine_->StepHeadless();
            // Play began with the pause cleared, so the first pause seen marks the end of the
            // fight. The check on endedAt keeps that first moment while the steps go on towards
            // the menu.
            if (o.endedAt < 0 && game.isPause) o.endedAt = engine_->Time();
            const auto menu = UIManager::Instance->mMenuIndex;
            if (menu == UIManager::EnumMenu::Win || menu == UIManager::EnumMenu::Failed) {
                o.menu = menu;
                o.switchedAt = engine_->Time();
                break;
            }
        }
        o.wallZ = CenterWall::Instance->transform().Position().z;
        o.myLeft = EnemyManager::Instance->MyEnemyList.size();
        o.theirLeft = EnemyManager::Instance->ThenEnemyList.size();
        return o;
    }

    bb::Engine& engine() { return *engine_; }

private:
    std::unique_ptr<bb::Engine> engine_;
};

} // namespace

TEST(Battle, TheStrongerArmyWinsAndTheWeakerLosesWithTheResultTwoSecondsAfterTheEnd) {
    struct Case {
        const char* what;
        BattleArmies armies;
        UIManager::EnumMenu result;
    };
    const std::vector<Case> cases = {
        {"larger player army", {21, 0.3f, 7, 0.3f}, UIManager::EnumMenu::Win},
        {"stronger player army", {10, 0.6f, 10, 0.2f}, UIManager::EnumMenu::Win},
        {"weaker player army", {7, 0.2f, 14, 0.3f}, UIManager::EnumMenu::Failed},
    };
    for (const Case& c : cases) {
        // A new engine per case, so no army, wall position or menu carries over.
        FullMatch match;
        match.SetUp(c.armies);
        if (HasFatalFailure()) return;
        const Outcome o = match.Play(120.0);
        EXPECT_EQ(o.menu, c.result) << c.what;
        ASSERT_GT(o.endedAt, 0) << c.what;
        // Both times are read after whole steps of 0.02 seconds, so the tolerance allows the delay
        // to be off by one step but not by two.
        EXPECT_NEAR(o.switchedAt - o.endedAt, 2.0, 0.03) << c.what;
        // The end zones lie one unit short of the map's half length on both sides. A win leaves
        // the wall at or past the positive end, a loss at or past the negative one.
        const float end = GameManager::Instance->MAP_HIGHT - 1.0f;
        if (c.result == UIManager::EnumMenu::Win)
            EXPECT_GE(o.wallZ, end) << c.what;
        else
            EXPECT_LE(o.wallZ, -end) << c.what;
        const auto& winners = c.result == UIManager::EnumMenu::Win ? EnemyManager::Instance->MyEnemyList
                                                                   : EnemyManager::Instance->ThenEnemyList;
        // One celebrating soldier is enough, because a soldier that is idle when the match ends
        // stays idle.
        int inWin = 0;
        for (const Enemy* e : winners)
            inWin += e->mActionState == Enemy::EnumAction::Win;
        EXPECT_GT(inWin, 0) << c.what << ": the winners celebrate";
    }
}

TEST(Battle, EqualArmiesHoldTheWallNearTheMiddle) {
    FullMatch match;
    // Each side pushes with 7 * 0.3, and the opponents' share counts as negative. Both sums are
    // built from the same values, so the speed can be compared with zero exactly.
    match.SetUp({7, 0.3f, 7, 0.3f});
    if (HasFatalFailure()) return;
    const Outcome o = match.Play(20.0);
    EXPECT_EQ(o.endedAt, -1) << "no end zone reached";
    EXPECT_LT(std::fabs(o.wallZ), 1.0f);
    EXPECT_EQ(o.myLeft, 7u) << "the armies never met";
    EXPECT_EQ(o.theirLeft, 7u);
    EXPECT_EQ(CenterWall::Instance->MoveSpeed(), 0.0f) << "equal pushes cancel exactly";
}

TEST(Battle, TheSameSeedPlaysTheSameMatch) {
    // Each call builds its own engine from the same seed and destroys it on return, so the second
    // match can't inherit state from the first.
    auto play = [] {
        FullMatch match(11);
        // The sides are close, 12 * 0.3 = 3.6 against 9 * 0.35 = 3.15, and the results are
        // compared without tolerance, so even a small difference between the runs would show.
        match.SetUp({12, 0.3f, 9, 0.35f});
        return match.Play(60.0);
    };
    const Outcome a = play();
    const Outcome b = play();
    EXPECT_EQ(a.menu, b.menu);
    EXPECT_EQ(a.endedAt, b.endedAt);
    EXPECT_EQ(a.wallZ, b.wallZ);
    EXPECT_EQ(a.myLeft, b.myLeft);
    EXPECT_EQ(a.theirLeft, b.theirLeft);
}
