/*
 * Taps the start screen's count and power upgrades and checks what follows: level, gold, save,
 * displayed price and the strength of both sides. A test boots the game, sets the gold in the live
 * record, taps, and then compares that record with the saved one and with what the screen shows.
 * Expected numbers are read from the loaded upgrade table, whose row index is the level, while the
 * video cases load a small table of their own. Animations and video rewards arrive on later steps,
 * so the engine has to be stepped before they are checked.
 */
#include "ScreenTestKit.h"

#include "game/screens/Celebration.h"
#include "game/screens/UIGameStart.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"

using namespace screens_test;

namespace {

class Upgrades : public ScreenTest {
protected:
    // Looked up on each call, because PlayOneResult reloads the scene and a kept pointer would not
    // follow it.
    UIGameStart& Screen() { return *UIGameStart::Instance; }
    // The tests reach into an upgrade's button by child index: 0 is the level text, 1 the video
    // offer, 2 the price with its text at {2, 0}. Reordering these children in the scene breaks
    // the checks.
    bb::GameObject* Count() { return &Screen()._ButtonEnemyNum->gameObject(); }
    bb::GameObject* Power() { return &Screen()._ButtonEnemyPower->gameObject(); }
    const std::vector<EnemyUpdate>& Table() { return OnceData::Instance()._enemyUpdates; }

    // From the start screen through a result (a loss, as the wall would report it) and Continue,
    // back to the start screen of the reloaded scene.
    void PlayOneResult() {
        // Counted before the first tap, so the wait below can tell the reloaded start screen from
        // the one the test is already on.
        const int loads = engine->scenes().LoadCount();
        Tap(Menus().menuStar->FindChild("Start"));
        // Opening the result menu directly skips the fight, so a result costs a few steps instead
        // of a whole match.
        Menus().SetMenuIndex(UIManager::EnumMenu::Failed);
        Step();
        Tap(Menus().menuResult->FindChild("Continue"));
        // A failed ASSERT leaves only this helper; the calling test runs on, and its next checks
        // then fail too.
        ASSERT_TRUE(StepUntil([&] { return engine->scenes().LoadCount() > loads && Scenarios::AtStartScreen(); }));
    }
};

// Two-row table whose first steps are granted by videos.
const char* kVideoSteps = R"([
  {"Grade": 0, "Number": 5, "Nmoney": 0, "Power": 0.2, "Pmoney": 0},
  {"Grade": 1, "Number": 6, "Nmoney": 60, "Power": 0.3, "Pmoney": 80}
])";

} // namespace

TEST_F(Upgrades, ANewPlayerSeesLevelZeroWithPricesAndAnEvenOpponent) {
    Boot();
    EXPECT_EQ(TextOf(At(Count(), {0})), "LVL 0");
    EXPECT_EQ(TextOf(At(Power(), {0})), "LVL 0");
    EXPECT_EQ(TextOf(At(Count(), {2, 0})), std::to_string(Table()[0].Nmoney));
    EXPECT_EQ(TextOf(At(Power(), {2, 0})), std::to_string(Table()[0].Pmoney));
    // The first step has a price in the shipped table, so the video offer stays hidden.
    EXPECT_FALSE(Shown(At(Count(), {1})));
    EXPECT_EQ(Game().P_My.mNumber, Table()[0].Number);
    EXPECT_FLOAT_EQ(Game().P_My.mPower, Table()[0].Power);
    EXPECT_FLOAT_EQ(Game().P_Then.mPower, Game().P_My.mPower);
}

TEST_F(Upgrades, GoldBuysAStepAtExactlyItsPriceAndNotBelow) {
    struct Case {
        bool power;
        int goldOverPrice;
        bool bought;
    };
    // Both sides of the price limit for each upgrade: price + 0 must buy and leave 0 gold, price -
    // 1 must not buy and must leave price - 1.
    for (const Case c : {Case{false, 0, true}, Case{false, -1, false}, Case{true, 0, true}, Case{true, -1, false}}) {
        SCOPED_TRACE(std::string(c.power ? "power" : "count") + (c.bought ? " at the price" : " one short"));
        // Each case boots again, so the level starts at 0 and row 0 gives the price.
        Boot();
        const int price = c.power ? Table()[0].Pmoney : Table()[0].Nmoney;
        Record().mGold = price + c.goldOverPrice;
        const uint64_t sounds = Sounds();
        Tap(c.power ? Power() : Count());
        EXPECT_EQ(Sounds(), sounds + (c.bought ? 2 : 1)) << "Button, bought or not, and the fanfare of a purchase";
        const int level = c.power ? Record().myStarPowerLv : Record().myStarNumLv;
        EXPECT_EQ(level, c.bought ? 1 : 0);
        EXPECT_EQ(Record().mGold, c.bought ? 0 : price - 1);
        if (c.bought) {
            const ReqData saved = Saved();
            EXPECT_EQ(saved.mGold, 0) << "gold and level are saved together";
            EXPECT_EQ(c.power ? saved.myStarPowerLv : saved.myStarNumLv, 1);
            EXPECT_EQ(TextOf(At(c.power ? Power() : Count(), {0})), "LVL 1");
            // Only a power step starts the handicap counter; a count step leaves it at 0.
            EXPECT_EQ(saved.mPowerWave, c.power ? 2 : 0);
        }
    }
}

TEST_F(Upgrades, AnUpgradeTooDearShakesAndFlashesItsPriceRedABoughtOneIsCelebrated) {
    Boot();
    Record().mGold = Table()[0].Nmoney - 1;
    auto* price = At(Count(), {2, 0})->GetComponent<bb::Text>();
    const glm::vec4 own = price->Color();
    const glm::vec3 rest = Count()->transform().LocalPosition();
    Tap(Count());
    // The largest offset over 12 steps is kept, since a shake passes through its rest position and
    // a single sample could land there.
    float moved = 0;
    bool red = false;
    for (int i = 0; i < 12; ++i) {
        Step();
        moved = std::max(moved, std::fabs(Count()->transform().LocalPosition().x - rest.x));
        // Red means more than twice the green: a white price (1, 1) does not count, while (1, 0.3)
        // does.
        red = red || price->Color().r > 2.0f * price->Color().g;
    }
    EXPECT_GT(moved, 3.0f) << "the upgrade shakes";
    EXPECT_TRUE(red) << "its price flashes red";
    // Position and colour are compared exactly, so the effect must put back the stored values and
    // not merely come close to them.
    StepSeconds(1.0);
    EXPECT_EQ(Count()->transform().LocalPosition(), rest);
    EXPECT_EQ(price->Color(), own);
    EXPECT_EQ(Record().myStarNumLv, 0);

    // Three more than the price, so that the purchase leaves 3, a number the countdown can be seen
    // to end on.
    Record().mGold = Table()[0].Nmoney + 3;
    Tap(Count());
    ASSERT_NE(Menus().menuStar->FindChild(Celebration::kBurstNode), nullptr) << "confetti over the start screen";
    // Four steps land in the middle of the effects: the level is already 1, while the bounce and
    // the gold countdown are still running.
    Step(4);
    EXPECT_EQ(Record().myStarNumLv, 1);
    EXPECT_GT(Count()->transform().LocalScale().y, 1.1f) << "the bought step bounces";
    const int shown = std::stoi(Screen().goleText->GetText());
    EXPECT_GT(shown, 3) << "the gold still counting down";
    EXPECT_LE(shown, Table()[0].Nmoney + 3);
    StepSeconds(1.0);
    EXPECT_EQ(Screen().goleText->GetText(), "3");
    EXPECT_EQ(Menus().menuStar->FindChild(Celebration::kBurstNode), nullptr);
    EXPECT_FLOAT_EQ(Count()->transform().LocalScale().y, 1.0f);
    // Gold that changes otherwise shows at once.
    Record().mGold = 500;
    Step();
    EXPECT_EQ(Screen().goleText->GetText(), "500");
}

// Traces the counter through three results. Buying level 1 sets it to 2 and holds the opponent at
// row 0 while the player has row 1. The first result makes it 1 and the opponent stays at row 0;
// the second makes it 0 and the opponent moves up to row 1; the third must not take it below 0.
TEST_F(Upgrades, APowerStepHoldsTheOpponentOneRowLowerForTheNextTwoResults) {
    Boot();
    Record().mGold = Table()[0].Pmoney;
    Tap(Power());
    ASSERT_EQ(Record().myStarPowerLv, 1);
    EXPECT_EQ(Record().mPowerWave, 2);
    EXPECT_FLOAT_EQ(Game().P_My.mPower, Table()[1].Power);
    EXPECT_FLOAT_EQ(Game().P_Then.mPower, Table()[0].Power);

    PlayOneResult();
    EXPECT_EQ(Record().mPowerWave, 1);
    EXPECT_FLOAT_EQ(Game().P_Then.mPower, Table()[0].Power) << "second match still weaker";

    PlayOneResult();
    EXPECT_EQ(Record().mPowerWave, 0);
    EXPECT_FLOAT_EQ(Game().P_Then.mPower, Table()[1].Power) << "even again";

    PlayOneResult();
    EXPECT_EQ(Record().mPowerWave, 0) << "the counter stops at 0";
}

// Handicaps add up in length, not in depth: two steps give 2 + 2 = 4 results, but at level 2 the
// opponent is at row 1, not row 0.
TEST_F(Upgrades, TwoPowerStepsBeforePlayingGiveFourMatchesOfHandicap) {
    Boot();
    Record().mGold = Table()[0].Pmoney + Table()[1].Pmoney;
    Tap(Power());
    Tap(Power());
    EXPECT_EQ(Record().myStarPowerLv, 2);
    EXPECT_EQ(Record().mPowerWave, 4);
    EXPECT_FLOAT_EQ(Game().P_Then.mPower, Table()[1].Power) << "one row below the player's current row";
}

// A price of 0 in the table turns the step into a video offer. With two rows, level 1 is already
// the last one, so the button shows LVL MAX even though row 1 still carries a price.
TEST_F(Upgrades, AFreeStepIsGrantedByAVideoAndTheTopLevelHidesTheOffer) {
    AssetsWithTables assets;
    assets.SetTable("EnemyUpdate", kVideoSteps);
    Boot({.assets = assets.Root()});
    EXPECT_TRUE(Shown(At(Count(), {1}))) << "video offer";
    EXPECT_FALSE(Shown(At(Count(), {2}))) << "no price";
    // An amount that would show up if the free step charged or paid gold.
    Record().mGold = 7;
    Tap(Count());
    EXPECT_EQ(Record().myStarNumLv, 0) << "never at once";
    ASSERT_TRUE(StepUntil([&] { return Ads().Stats().rewards == 1; }, 1000));
    EXPECT_EQ(Record().myStarNumLv, 0) << "the reward reaches the game on a later step";
    // The game stands until the video has closed, then the reward takes two steps.
    ASSERT_TRUE(StepUntil([&] { return Record().myStarNumLv == 1; }, 40));
    EXPECT_EQ(Record().mGold, 7) << "a video step costs no gold";
    EXPECT_EQ(Saved().myStarNumLv, 1);
    EXPECT_EQ(TextOf(At(Count(), {0})), "LVL MAX");
    EXPECT_FALSE(Shown(At(Count(), {1})));
    EXPECT_FALSE(Shown(At(Count(), {2})));

    // The top level changes nothing more.
    const int videos = Ads().Stats().videosShown;
    // The video count is compared as well as the level, since a tap at the top must not play a
    // video that has nothing to give.
    Tap(Count());
    StepSeconds(3);
    EXPECT_EQ(Record().myStarNumLv, 1);
    EXPECT_EQ(Ads().Stats().videosShown, videos);
}

TEST_F(Upgrades, AVideoClosedBeforeItsRewardChangesNothingAndTheOfferStaysUsable) {
    AssetsWithTables assets;
    assets.SetTable("EnemyUpdate", kVideoSteps);
    auto ads = QuickAds();
    // A rate of 1 closes every video early, so no reward can come by chance.
    ads.closeEarlyRate = 1;
    Boot({.assets = assets.Root(), .ads = ads});
    Tap(Power());
    ASSERT_TRUE(StepUntil([&] { return Ads().Stats().videosShown == 1; }, 1000));
    // Waits past the close, so that a reward arriving late would still be caught by the checks
    // below.
    StepSeconds(3);
    EXPECT_EQ(Record().myStarPowerLv, 0);
    EXPECT_EQ(Record().mPowerWave, 0);
    Tap(Power());
    EXPECT_TRUE(StepUntil([&] { return Ads().Stats().videosShown == 2; }, 1000)) << "a second request plays again";
}

TEST_F(Upgrades, TheGiantsVideoRebuildsTheLineUpBigAndDisablesItsButton) {
    Boot();
    bb::Button* big = Screen()._ButtonBigEnemy;
    Tap(big);
    ASSERT_TRUE(StepUntil([&] { return Game().Ad_BigEnemy; }, 1000));
    Step();
    EXPECT_FALSE(big->Interactable());
    EXPECT_EQ(TextOf(At(&big->gameObject(), {2, 1})), "USED") << "the spent offer says so";
    EXPECT_FALSE(Shown(At(&big->gameObject(), {2, 0})));
    const auto& lineUp = EnemyManager::Instance->MyEnemyList;
    // The size must equal the army's number: giants added beside the old line-up would make the
    // list longer.
    ASSERT_EQ(static_cast<int>(lineUp.size()), Game().P_My.mNumber);
    for (const Enemy* e : lineUp)
        EXPECT_TRUE(e->isBig);
}

// A video that starts late can reward after the match has begun; the level is kept, the army stays.
TEST_F(Upgrades, ARewardThatArrivesDuringTheMatchKeepsTheLevelAndLeavesTheArmyOnTheBoard) {
    Boot();
    Tap(Menus().menuStar->FindChild("Start"));
    ASSERT_TRUE(StepUntil([&] { return !Game().isPause; }, 300));
    // A copy of the list, not a reference. Comparing it later proves that the same enemies stand
    // in the same order, which a rebuilt army would fail.
    const auto army = EnemyManager::Instance->MyEnemyList;
    ASSERT_FALSE(army.empty());
    // Both reward routines are started by hand, in place of a tap and a video, so that they surely
    // run after the match has begun. The level is granted and saved, but the giants flag stays
    // off.
    engine->StartRoutine(&Screen().gameObject(), Screen().delay_get());
    engine->StartRoutine(&Screen().gameObject(), Screen().delay_big());
    Step(3);
    EXPECT_EQ(Record().myStarNumLv, 1);
    EXPECT_EQ(Saved().myStarNumLv, 1);
    EXPECT_EQ(EnemyManager::Instance->MyEnemyList, army);
    for (const Enemy* e : army)
        EXPECT_LT(e->transform().Position().x, 20.0f) << "still on the board";
    EXPECT_FALSE(Game().Ad_BigEnemy);
}
