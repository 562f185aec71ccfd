/*
 * Plays the result screen from the end of a match to the reload of the start screen. EndMatch goes
 * through the pairing, fixes the opponent's trophies and switches the menu to Win or Failed. From
 * there the trophy count runs in tenths until mPan is 0, while a tap on Continue sends out the
 * coins, the last of which brings the reload. Two copies of the record are compared: Record() is
 * the one in memory that the count and the coins move, Saved() is read back from the preferences
 * and holds the whole result from the moment it comes in.
 */
#include "ScreenTestKit.h"

#include "game/screens/UIGameOver.h"
#include "game/screens/UIGameStart.h"

#include <algorithm>

#include <cmath>
#include <limits>

using namespace screens_test;
using Menu = UIManager::EnumMenu;

namespace {

class Result : public ScreenTest {
protected:
    UIGameOver& Screen() { return *UIGameOver::Instance; }

    // Into the match, through the pairing, and straight to its end as the wall reports it, with
    // the opponent showing `opponent` trophies.
    void EndMatch(bool win, float opponent) {
        Tap(Menus().menuStar->FindChild("Start"));
        // The pairing draws the opponent's trophies itself, so the test's own number can be set
        // only after the release, and it must be in place before the menu changes, because the
        // result is worked out from it.
        ASSERT_TRUE(StepUntil([&] { return !Game().isPause; }, 200));
        Game().P_Then.mTrophy = opponent;
        Menus().SetMenuIndex(win ? Menu::Win : Menu::Failed);
    }
    void BootWith(double trophies, int gold = 0, int powerWave = 0, bool chinese = false) {
        ReqData record = FirstRun();
        record.mTrophy = trophies;
        record.mGold = gold;
        record.mPowerWave = powerWave;
        // Past the tutorial. It is also why the tests expect level 4 after one result.
        record.Level = 3;
        Boot({.record = record, .chinese = chinese});
    }
    // Children 1 and 2 of the bar belong to the player and the opponent, and child 2 of each is
    // the text with the change.
    bb::Text* PlayerChange() { return At(Screen().uiSlider, {1, 2})->GetComponent<bb::Text>(); }
    bb::Text* OpponentChange() { return At(Screen().uiSlider, {2, 2})->GetComponent<bb::Text>(); }
    int CoinsInFlight() {
        int n = 0;
        for (auto* c : Screen()._GoldObj->Children())
            if (c->Name() == "EffectGold" && !c->IsDestroyed()) ++n;
        return n;
    }
    // The load count tells the new scene from the one the test started in, and the start screen
    // check waits until that scene is up.
    bool Reloaded(int loads) { return engine->scenes().LoadCount() > loads && Scenarios::AtStartScreen(); }
};

struct CountCase {
    const char* what;
    bool win;
    double trophies;
    float opponent;
    // Counts the changes of the player's total, not frames.
    int steps;
    double saved;
    const char* mine;
    const char* theirs;
    const char* theirCount; // the opponent's count text at the end
};

} // namespace

// Tenths are single-precision, so a change of 7 ends after 71 steps, 3 after 31, 1 or 2 after 10 or
// 20; the save rounds the total back to a whole number.
TEST_F(Result, TrophiesAreCountedInTenthsOneStepAtATimeAndSaved) {
    // The full change is 7, but no more than the loser has: beating an opponent with 3 moves 3,
    // and losing with 4 costs 4. In the first row 30 becomes 37 while the opponent falls from 20
    // to 13; in the last the player ends at 0 and the opponent at 24.
    const CountCase cases[] = {
        {"full win", true, 30, 20, 71, 37, "+7", "-7", "13"},
        {"win against 3", true, 30, 3, 31, 33, "+3", "-3", "0"},
        {"win against 2", true, 30, 2, 20, 32, "+2", "-2", "0"},
        {"win against 1", true, 30, 1, 10, 31, "+1", "-1", "0"},
        {"full loss", false, 30, 20, 71, 23, "-7", "+7", "27"},
        {"loss with 4", false, 4, 20, 41, 0, "-4", "+4", "24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BootWith(c.trophies);
        EndMatch(c.win, c.opponent);
        ASSERT_TRUE(StepUntil([&] { return Screen().TrophyActionStarted(); }, 100));
        EXPECT_EQ(PlayerChange()->GetText(), c.mine);
        EXPECT_EQ(OpponentChange()->GetText(), c.theirs);
        EXPECT_TRUE(Shown(&PlayerChange()->gameObject()));
        EXPECT_EQ(Screen()._TrophyChangeText->GetText(), c.mine) << "the change, large under the banner";
        int steps = 0;
        double last = Record().mTrophy;
        // The limit lies well above the longest count of 71, so a count that does not end fails
        // the check below instead of looping on.
        while (Screen().mPan != 0 && steps < 200) {
            Step();
            // Frames in which the total stands still are not steps of the count.
            if (Record().mTrophy != last) ++steps;
            last = Record().mTrophy;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(Saved().mTrophy, c.saved) << "the end of the count writes the rounded total";
        EXPECT_EQ(Saved().Level, 4);
        EXPECT_EQ(TextOf(At(Screen().uiSlider, {3, 0})), std::to_string(static_cast<int>(c.saved)));
        EXPECT_EQ(TextOf(At(Screen().uiSlider, {4, 0})), c.theirCount);
        // The result's ladder follows the count (drawn last at the tenth before the save's rounding).
        const auto& stages = OnceData::Instance()._StageDates;
        // The expected stage and progress come from the start screen's own functions and the
        // loaded stage table, so new stage numbers need no change here.
        const int lv = UIGameStart::TrophyLevel(stages, Record().mTrophy, nullptr);
        EXPECT_EQ(TextOf(At(Screen().uiTrophy, {1, 0})), std::to_string(stages[lv].number));
        EXPECT_NEAR(At(Screen().uiTrophy, {0})->GetComponent<bb::Slider>()->Value(),
                    std::clamp(UIGameStart::LadderProgress(stages, lv, Record().mTrophy), 0.0f, 1.0f), 0.01f);
    }
}

TEST_F(Result, ALossWithNoTrophiesCountsNothingAndOnlyTheCoinsWrite) {
    BootWith(0);
    EndMatch(false, 5);
    // Taken after EndMatch, because the result itself is written as it comes in. From here on the
    // text must stay the same, although the count's action does start.
    const std::string before = engine->prefs().GetString("BrawlboxSave");
    StepSeconds(2);
    EXPECT_TRUE(Screen().TrophyActionStarted());
    EXPECT_EQ(Screen().mPan, 0);
    EXPECT_EQ(PlayerChange()->GetText(), "0");
    EXPECT_EQ(Screen()._TrophyChangeText->GetText(), "0");
    EXPECT_EQ(engine->prefs().GetString("BrawlboxSave"), before) << "the count writes nothing more";
    const auto& stages = OnceData::Instance()._StageDates;
    // With 0 trophies the current stage is 0, so child 2 shows the number of the next stage, and
    // child 1 the name of the current one.
    EXPECT_EQ(TextOf(At(Screen().uiTrophy, {2, 0})), std::to_string(stages[1].number))
        << "the ladder is drawn all the same";
    EXPECT_EQ(TextOf(At(Screen().uiTrophy, {1, 3})), stages[0].name);
    const int loads = engine->scenes().LoadCount();
    Tap(Screen().BtnContinue);
    ASSERT_TRUE(StepUntil([&] { return Reloaded(loads); }));
    EXPECT_EQ(Saved().mTrophy, 0);
    // The loss still pays its base of 10 gold.
    EXPECT_EQ(Saved().mGold, 10);
    EXPECT_EQ(Saved().Level, 4);
}

namespace {
struct CoinCase {
    const char* what;
    bool win;
    bool triple;
    // A tenth of the reward: 30 for a win gives 3 and 10 for a loss gives 1, or 9 and 3 when
    // tripled.
    int perCoin;
};
} // namespace

TEST_F(Result, TenCoinsPayTheRewardAndTheLastOneSavesAndReloads) {
    const CoinCase cases[] = {
        {"Continue after a win", true, false, 3},
        {"Continue after a loss", false, false, 1},
        {"Continue x3 after a win", true, true, 9},
        {"Continue x3 after a loss", false, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BootWith(20, 100);
        EndMatch(c.win, 20);
        Step();
        EXPECT_EQ(Screen()._RewardText->GetText(), c.win ? "30 won!" : "10 won!");
        EXPECT_EQ(Screen()._GoldText->GetText(), "100");
        const int loads = engine->scenes().LoadCount();
        Tap(c.triple ? Screen().BtnContinueX3 : Screen().BtnContinue);
        // The wide limit is for Continue x3, whose coins start only after a video of one second
        // has played and paid its reward.
        ASSERT_TRUE(StepUntil([&] { return CoinsInFlight() > 0; }, 1000));
        EXPECT_EQ(CoinsInFlight(), 10);
        EXPECT_EQ(Screen().mGoldRewardVar, c.perCoin);
        // The pressed button is off while its coins fly, so the same reward cannot be asked for
        // twice.
        EXPECT_FALSE((c.triple ? Screen().BtnContinueX3 : Screen().BtnContinue)->Interactable());
        int arrivals = 0;
        int gold = Record().mGold;
        while (engine->scenes().LoadCount() == loads && arrivals < 20) {
            Step();
            // Coins landing in the same frame pay together.
            EXPECT_EQ((Record().mGold - gold) % c.perCoin, 0);
            arrivals += (Record().mGold - gold) / c.perCoin;
            gold = Record().mGold;
        }
        EXPECT_EQ(arrivals, 10);
        ASSERT_TRUE(StepUntil([&] { return Reloaded(loads); }, 10));
        EXPECT_EQ(Saved().mGold, 100 + 10 * c.perCoin);
        // The reloaded scene has read its record from the preferences, so both copies must agree
        // again.
        EXPECT_EQ(Record().mGold, 100 + 10 * c.perCoin);
    }
}

// Continue x3 pressed while Continue's coins are arriving: the video covers a game that stands
// still (no coin lands, no reload under it), and its reward makes the result three times the
// base in all, whatever Continue had paid already; the reward line says so.
TEST_F(Result, ContinueX3AfterContinuePaysThreeTimesTheResultInAll) {
    auto ads = QuickAds();
    // Long enough for Continue's remaining coins to land and reload the scene, were the game to
    // run on behind the video.
    ads.videoLength = 2.0;
    ReqData record = FirstRun();
    record.mTrophy = 20;
    record.mGold = 100;
    record.Level = 3;
    Boot({.record = record, .ads = ads});
    EndMatch(true, 20);
    Step(30); // the video is loaded by now
    const int loads = engine->scenes().LoadCount();
    Tap(Screen().BtnContinue);
    // Stops with the payout under way: part of the gold is in the record and the rest is still in
    // the air.
    ASSERT_TRUE(StepUntil([&] { return Record().mGold > 100; }, 200)) << "some of Continue's coins land";
    Tap(Screen().BtnContinueX3);
    ASSERT_TRUE(StepUntil([&] { return AdCovering(); }, 100));
    const int paidBefore = Record().mGold;
    const uint64_t stepsBefore = engine->FixedStepCount();
    // Step() goes on driving the engine, so the video's time passes, while the count of fixed
    // steps has to stay where it was.
    while (AdCovering() && engine->scenes().LoadCount() == loads && Ads().Stats().rewards == 0)
        Step();
    EXPECT_EQ(Ads().Stats().rewards, 1);
    EXPECT_EQ(engine->scenes().LoadCount(), loads) << "no reload under the video";
    EXPECT_EQ(engine->FixedStepCount(), stepsBefore) << "the game stood still under the video";
    EXPECT_EQ(Record().mGold, paidBefore) << "no coin landed under the video";
    // 100 + 3 * 30 = 190: the win's 30 from Continue and another 60 from the video, not 90 on top
    // of the 30.
    ASSERT_TRUE(StepUntil([&] { return Saved().mGold == 190; }, 200)) << "the tripling is saved when it comes";
    EXPECT_EQ(Screen()._RewardText->GetText(), "90 won!");
    ASSERT_TRUE(StepUntil([&] { return Reloaded(loads); }));
    EXPECT_EQ(Saved().mGold, 190);
    EXPECT_EQ(Record().mGold, 190);
}

// Tripling a small remainder after a loss: a coin pays a tenth of what is unpaid, but at least 1,
// and the last coin in the air pays what is left, so the gold is paid and the scene comes back
// instead of waiting forever.
TEST_F(Result, TriplingAFewUnpaidCoinsStillPaysEverythingAndReloads) {
    for (int left : {1, 2, 3}) {
        SCOPED_TRACE(left);
        BootWith(10);
        EndMatch(false, 20);
        const int loads = engine->scenes().LoadCount();
        Tap(Screen().BtnContinue);
        // A loss pays 10 in ten coins of 1, so what is unpaid also tells how many coins are still
        // in the air.
        ASSERT_TRUE(StepUntil([&] { return Screen().mGoldReward <= left; }));
        // Read again instead of using `left`, because coins that land together can take the rest
        // below it.
        const int unpaid = Screen().mGoldReward;
        // The reward action of Continue x3, as the ad facade runs it.
        engine->StartRoutine(&Screen().gameObject(), Screen().delay_get());
        Step(2);
        // Twice the base of 10 is added to the rest. With 1 unpaid that makes 21 for a single
        // coin; a tenth of it would be 2, so that coin has to pay all 21.
        EXPECT_EQ(Screen().mGoldReward, unpaid + 20);
        EXPECT_EQ(Saved().mGold, 30) << "three times the loss's 10, saved at once";
        ASSERT_TRUE(StepUntil([&] { return Reloaded(loads); }, 200)) << "the screen does not hang";
        EXPECT_EQ(Saved().mGold, 30);
    }
}

// Closing the game on the result screen loses nothing: gold, trophies and the match count are
// saved as the result comes in; the count and the coins then only show it.
TEST_F(Result, TheResultIsSavedAsItComesIn) {
    struct Case {
        bool win;
        double trophies;
        int gold;
        double savedTrophies;
    };
    // The third case has fewer trophies than the full change of 7, so it loses its 3 and stops at
    // 0.
    for (const Case& c : {Case{true, 30, 5, 37}, Case{false, 30, 5, 23}, Case{false, 3, 0, 0}}) {
        SCOPED_TRACE(c.win ? "win" : "loss");
        BootWith(c.trophies, c.gold);
        EndMatch(c.win, 20);
        // Read with no step after the menu change, so the save must happen within that call and
        // not in a later frame.
        const ReqData saved = Saved();
        EXPECT_EQ(saved.mGold, c.gold + (c.win ? 30 : 10));
        EXPECT_EQ(saved.mTrophy, c.savedTrophies);
        EXPECT_EQ(saved.Level, 4);
        EXPECT_EQ(Record().mGold, c.gold) << "the counter has not moved yet";
        StepSeconds(3);
        // The count writes the record while the gold counter in memory still stands at the old
        // value. That write must not put the old gold back over the saved reward.
        EXPECT_EQ(Saved().mGold, saved.mGold) << "the trophy count keeps what was saved";
        EXPECT_EQ(Saved().mTrophy, c.savedTrophies);
    }
}

TEST_F(Result, AQuickContinueStillCountsTheTrophiesAndTheMatchBeforeTheReload) {
    BootWith(30);
    EndMatch(true, 20);
    Step();
    const int loads = engine->scenes().LoadCount();
    Tap(Screen().BtnContinue);
    bool countingAtTheLastCoin = false;
    while (engine->scenes().LoadCount() == loads && engine->FixedStepCount() < 100000) {
        // Taken before the step, so after the loop it tells how things stood in the frame before
        // the reload. A count that has not started is as unfinished as one that is running.
        countingAtTheLastCoin = Screen().mPan != 0 || !Screen().TrophyActionStarted();
        Step();
    }
    // If the count had ended first, the checks below would pass without showing anything about an
    // early reload.
    ASSERT_TRUE(countingAtTheLastCoin) << "the coins were quicker than the count";
    EXPECT_EQ(Saved().mTrophy, 37) << "the whole change, not the part counted when the coins landed";
    EXPECT_EQ(Saved().Level, 4) << "the match is counted";
    EXPECT_EQ(Saved().mGold, 30);
    EXPECT_EQ(Record().mTrophy, 37);
}

TEST_F(Result, EachResultCountsOneMatchAndWindsTheHandicapDown) {
    for (int wave : {0, 1, 2}) {
        SCOPED_TRACE(wave);
        BootWith(10, 0, wave);
        // Waves 0 and 2 are won and 1 is lost, so both kinds of result are seen to take one off: 2
        // becomes 1, 1 becomes 0, and 0 stays 0.
        EndMatch(wave % 2 == 0, 20);
        EXPECT_EQ(Record().mPowerWave, std::max(0, wave - 1));
        ASSERT_TRUE(StepUntil([&] { return Screen().TrophyActionStarted(); }, 100));
        EXPECT_EQ(Record().Level, 4);
        // A second call on the same result, which must leave the level at 4 and not raise it to 5.
        Screen().SetTrophyAction();
        EXPECT_EQ(Record().Level, 4) << "once per result";
    }
}

TEST_F(Result, ChineseUsesTheChineseButtonAndBannerSprites) {
    for (bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "zh" : "en");
        BootWith(10, 0, 0, chinese);
        const std::string suffix = chinese ? "_zh" : "";
        // Checked before the match, as the language chooses the sprites when the scene is set up.
        EXPECT_EQ(SpriteOf(&Screen().BtnContinue->gameObject()), "Brawlbox/Image/49" + suffix);
        EXPECT_EQ(SpriteOf(&Screen().BtnContinueX3->gameObject()), "Brawlbox/Image/46" + suffix);
        EXPECT_EQ(SpriteOf(Screen().gWin), "Brawlbox/Image/8" + suffix);
        EXPECT_EQ(SpriteOf(Screen().gLose), "Brawlbox/Image/29" + suffix);
        EndMatch(true, 20);
        Step();
        EXPECT_EQ(Screen()._RewardText->GetText(), chinese ? "赢得 30 金币!" : "30 won!");
        EXPECT_TRUE(Shown(Screen().gWin));
        EXPECT_FALSE(Shown(Screen().gLose));
        EXPECT_EQ(Screen().uiSlider->Parent(), Screen().gWin) << "the bar comes along into the banner";
    }
}

TEST_F(Result, AContinueX3WithoutItsRewardGrantsNothingAndContinueStillPays) {
    auto ads = QuickAds();
    // With a rate of 1 the video fails whenever it should play, so the reward does not come.
    ads.playFailRate = 1;
    ReqData record = FirstRun();
    record.Level = 3;
    Boot({.record = record, .ads = ads});
    EndMatch(true, 20);
    Step(30);
    Tap(Screen().BtnContinueX3);
    StepSeconds(3);
    EXPECT_EQ(Screen().mGoldReward, 30);
    // The button is free again after the failed video, and the win's 30 is still unpaid, so both
    // ways to continue remain open.
    EXPECT_TRUE(Screen().BtnContinueX3->Interactable());
    EXPECT_EQ(CoinsInFlight(), 0);
    const int loads = engine->scenes().LoadCount();
    Tap(Screen().BtnContinue);
    ASSERT_TRUE(StepUntil([&] { return Reloaded(loads); }));
    EXPECT_EQ(Saved().mGold, 30);
}

// Totals at the top of the int range stop there: a win does not wrap the gold to a loss of it, nor
// the matches played back before the tutorial's end.
TEST_F(Result, GoldAndMatchesPlayedStopAtTheLargestInt) {
    struct Case {
        const char* what;
        int gold, level;
        bool won, triple;
    };
    const int top = std::numeric_limits<int>::max();
    // The sums would pass the top: 30 added to top - 5 is 25 too much. At top - 50 a plain win
    // would still fit, so that row reaches the limit through the tripled 90.
    const Case cases[] = {
        {"gold near the top", top - 5, 3, true, false},
        {"both at the top", top, top, true, false},
        {"tripled near the top", top - 50, top - 1, true, true},
        {"lost at the top", top - 3, top, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BootWith(20, c.gold);
        // Set in the running record, because BootWith stores level 3.
        Record().Level = c.level;
        EndMatch(c.won, 20);
        Step();
        const int loads = engine->scenes().LoadCount();
        Tap(c.triple ? Screen().BtnContinueX3 : Screen().BtnContinue);
        ASSERT_TRUE(StepUntil([&] { return Reloaded(loads); }, 2000));
        EXPECT_EQ(Saved().mGold, top);
        // top - 1 may still go up by one to the top. At the top the count stays, since one more
        // would overflow the int.
        EXPECT_EQ(Saved().Level, c.level == top ? top : c.level + 1);
        EXPECT_GE(Saved().Level, 3) << "no tutorial again";
    }
}
