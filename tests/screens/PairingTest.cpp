/*
 * Plays the pairing screen from the tap on Start up to the released match and checks what it shows
 * and when. A test boots a fresh engine with a chosen record, whose level decides whether the
 * tutorial runs, then steps frames until mLoadingIndex reaches 11 and reads the labels, images and
 * help widgets. Tests that work the prompts by hand first set isPause, so that the released match
 * does not move the prompts too. Screen and game are reached through global instances that a new
 * boot replaces, so pointers to widgets must not be kept from one boot to the next.
 */
#include "ScreenTestKit.h"

#include "engine/anim/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "game/match/CenterWall.h"
#include "game/screens/UIReady.h"

#include <algorithm>
#include <set>

using namespace screens_test;
using Help = UIReady::EnumHelpState;

namespace {

class Pairing : public ScreenTest {
protected:
    UIReady& Screen() { return *UIReady::Instance; }
    // Level 3 is past the tutorial, which covers levels 0 to 2, so a test that does not name a
    // level gets a plain match.
    void BootAt(double trophies, int level = 3, bool chinese = false, const fs::path& assets = kBuiltAssets) {
        ReqData record = FirstRun();
        record.mTrophy = trophies;
        record.Level = level;
        Boot({.assets = assets, .record = record, .chinese = chinese});
    }
    void PressStart() { Tap(Menus().menuStar->FindChild("Start")); }
    // Stops at tick 11, the one that releases the match, about 3 s after the sequence starts. It
    // returns void because ASSERT_TRUE may stand only in a function without a return value.
    void RunPairing() {
        PressStart();
        ASSERT_TRUE(StepUntil([&] { return Screen().mLoadingIndex >= 11; }, 300));
    }
    bb::GameObject* Hand() { return &Screen()._HelpHand->gameObject(); }
    bb::GameObject* Close() { return &Screen()._HelpCloseButton->gameObject(); }
    bb::GameObject* Mask() { return &Screen()._HelpMask->gameObject(); }
};

} // namespace

TEST_F(Pairing, TheOpponentsTrophiesAreDrawnAroundThePlayersTruncatedTotal) {
    struct Case {
        double trophies;
        int lo, hi; // both included
    };
    // The range runs from 5 below the truncated total to 6 above it, and not under 0: 100 gives 95
    // to 106, 3 gives 0 (not -2) to 9, and 3.9 gives the same as 3.
    for (const Case c : {Case{0, 0, 6}, Case{3, 0, 9}, Case{3.9, 0, 9}, Case{100, 95, 106}}) {
        SCOPED_TRACE(c.trophies);
        BootAt(0);
        PressStart();
        // A fraction never survives a save (the start screen saves), so it is set afterwards.
        Record().mTrophy = c.trophies;
        std::set<int> seen;
        // At most 12 values can come up, so with 400 draws a missing one points to the range and
        // not to chance.
        for (int i = 0; i < 400; ++i) {
            // Pairing() is called here without its timer. Putting the index back to 0 keeps the
            // call among the early ticks that draw an opponent; otherwise the sequence would run
            // on to the entrance and the release.
            Screen().mLoadingIndex = 0;
            Screen().Pairing();
            const float drawn = Game().P_Then.mTrophy;
            ASSERT_EQ(drawn, std::floor(drawn));
            seen.insert(static_cast<int>(drawn));
            ASSERT_EQ(TextOf(At(Screen().thenName, {1, 0})), std::to_string(static_cast<int>(drawn)));
        }
        EXPECT_EQ(*seen.begin(), c.lo);
        EXPECT_EQ(*seen.rbegin(), c.hi);
        // With both ends already checked, a set as large as the range has no gaps: 0 to 9 needs 10
        // different values.
        EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1);
    }
}

TEST_F(Pairing, AOneRowNameTableAlwaysGivesThatNameInTheScenesLanguage) {
    // Kept outside the loop so that the folder with the changed table is there for both boots.
    AssetsWithTables assets;
    // A single row takes the chance out of the pick, so the test can name the exact text.
    assets.SetTable("NameInfo", R"([{"id": 1, "chinese": "老王", "english": "Old Wang"}])");
    for (bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "zh" : "en");
        BootAt(0, 3, chinese, assets.Root());
        RunPairing();
        EXPECT_EQ(TextOf(At(Screen().thenName, {0, 0})), chinese ? "老王" : "Old Wang");
        EXPECT_EQ(UIReady::GetChinessName(), chinese ? "老王" : "Old Wang");
    }
}

TEST_F(Pairing, TheSequenceRollsSevenPicksBringsTheBarInAndReleasesTheMatchAtThreeSeconds) {
    ReqData record = FirstRun();
    record.myPlayerName = "Mia";
    record.mTrophy = 42;
    record.Level = 3;
    Boot({.record = record});
    PressStart();
    Step(); // the panel's first activation starts the sequence
    EXPECT_EQ(TextOf(At(Screen().myName, {0, 0})), "Mia");
    EXPECT_EQ(TextOf(At(Screen().myName, {1, 0})), "42");
    EXPECT_EQ(Screen().myImage->Color(), Game().GetPlayerColor(true));
    EXPECT_EQ(Screen().thenLoading->Color(), Game().GetPlayerColor(false));
    EXPECT_FALSE(Shown(Screen()._SliderTransform)) << "hidden until the entrance";

    // Tick n comes 1.0 + 0.2 (n - 1) s after the sequence started.
    const double shownAt = engine->Time() - bb::Engine::kFixedStep;
    auto* animator = Menus().menuReady->GetComponent<bb::Animator>();
    // Both labels are looked up before the entrance, while they still hang under the name panels.
    // The checks at the end find the same two objects as children 3 and 4 of the bar, which shows
    // that they were moved and not copied.
    bb::GameObject* myLabel = At(Screen().myName, {1});
    bb::GameObject* thenLabel = At(Screen().thenName, {1});
    std::vector<double> ticks;
    int last = 0;
    double starAt = -1, releasedAt = -1;
    // Runs a second past the release, so a twelfth tick, due at 3.2 s, would be caught.
    while (engine->Time() - shownAt < 4.0) {
        Step();
        // A step is far shorter than the 0.2 s between ticks, so a changed index stands for one
        // tick.
        if (Screen().mLoadingIndex != last) ticks.push_back(engine->Time() - shownAt);
        last = Screen().mLoadingIndex;
        if (starAt < 0 && animator->GetBool("isStar")) starAt = engine->Time() - shownAt;
        if (releasedAt < 0 && !Game().isPause) releasedAt = engine->Time() - shownAt;
    }
    // Has to stop the test on failure, because the loop below reads ticks[0] to ticks[10].
    ASSERT_EQ(ticks.size(), 11u) << "the timer stops after tick 11";
    for (int n = 1; n <= 11; ++n)
        EXPECT_NEAR(ticks[n - 1], 1.0 + 0.2 * (n - 1), 0.021) << "tick " << n;
    // The entrance starts on tick 8, right after the seven picks: 1.0 + 0.2 * 7 = 2.4. The release
    // on tick 11 follows the same sum: 1.0 + 0.2 * 10 = 3.0.
    EXPECT_NEAR(starAt, 2.4, 0.021);
    EXPECT_NEAR(releasedAt, 3.0, 0.021);
    EXPECT_TRUE(Shown(Screen()._SliderTransform)) << "the entrance brought the bar in";
    EXPECT_EQ(Screen()._SliderTransform->Child(3), myLabel);
    EXPECT_EQ(Screen()._SliderTransform->Child(4), thenLabel);
    EXPECT_EQ(TextOf(At(thenLabel, {0})), std::to_string(static_cast<int>(Game().P_Then.mTrophy)));
    EXPECT_FALSE(Shown(Screen()._HelpWaiting)) << "no tutorial in the fourth match";
}

TEST_F(Pairing, TheBalanceBarFollowsTheWallAndKeepsADefeatMarker) {
    BootAt(0);
    RunPairing();
    Game().isPause = true; // the bar follows the wall also while paused; the soldiers stand still
    CenterWall& wall = *CenterWall::Instance;
    bb::GameObject* myLead = At(&Screen().myImage->gameObject(), {0});
    bb::GameObject* thenLead = At(&Screen().thenImage->gameObject(), {0});
    bb::GameObject* myDefeat = At(&Screen().myImage->gameObject(), {1});
    bb::GameObject* thenDefeat = At(&Screen().thenImage->gameObject(), {1});
    struct Case {
        float z;
        float value;
        bool myLeadOn, thenLeadOn, myDefeatOn, thenDefeatOn;
    };
    // The bar's value is 0.5 + z / 18, so 4.5 gives 0.75 and the end zones at 9 and -9 give 1 and
    // 0. The rows share one boot and must keep their order, since a defeat marker set by one row
    // is expected in the rows after it.
    const Case cases[] = {
        {0, 0.5f, false, false, false, false}, // exactly at the centre: no lead
        {4.5f, 0.75f, true, false, false, false}, {-4.5f, 0.25f, false, true, false, false},
        {9, 1.0f, true, false, false, true},  // the opponent's end zone
        {0, 0.5f, false, false, false, true}, // the defeat marker stays
        {-9, 0.0f, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        wall.transform().SetPosition({0, wall.transform().Position().y, c.z});
        Step();
        EXPECT_NEAR(Screen()._slider->Value(), c.value, 1e-6f);
        EXPECT_EQ(myLead->ActiveSelf(), c.myLeadOn);
        EXPECT_EQ(thenLead->ActiveSelf(), c.thenLeadOn);
        EXPECT_EQ(myDefeat->ActiveSelf(), c.myDefeatOn);
        EXPECT_EQ(thenDefeat->ActiveSelf(), c.thenDefeatOn);
    }
}

TEST_F(Pairing, OutsideATutorialThePromptsShowNothing) {
    BootAt(0, 3);
    RunPairing();
    for (Help h : {Help::Waiting, Help::TochDown, Help::OverOnce})
        Screen().SetHelpState(h, 0);
    // Gives anything the calls might have started a frame in which to appear.
    Step();
    EXPECT_FALSE(Shown(Screen()._HelpWaiting));
    EXPECT_FALSE(Shown(Hand()));
    EXPECT_FALSE(Shown(Mask()));
    EXPECT_FALSE(Shown(Close()));
    EXPECT_EQ(Game().mHelp, 0);
}

TEST_F(Pairing, TheInstructionFollowsTheTutorialStageAndTheLanguage) {
    struct Case {
        int level;
        bool chinese;
        const char* text;
    };
    const Case cases[] = {{0, true, "请掷骰子"}, {0, false, "Please roll the dice"},
                          {1, true, "瞄准敌人"}, {1, false, "Aim at the enemy"},
                          {2, true, "借助道具"}, {2, false, "Use buff"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BootAt(0, c.level, c.chinese);
        RunPairing();
        EXPECT_TRUE(Shown(Screen()._HelpWaiting)) << "the release shows the waiting panel";
        Game().isPause = true; // the aid stays out of it
        Screen().SetHelpState(Help::TochDown, 0);
        EXPECT_EQ(Screen()._HelpText->GetText(), c.text);
        EXPECT_FALSE(Shown(Screen()._HelpWaiting));
        EXPECT_TRUE(Shown(Mask()));
        EXPECT_TRUE(Shown(Hand()));
        EXPECT_EQ(SpriteOf(Hand()), UIReady::kHandDown);
    }
}

TEST_F(Pairing, PromptsMoveLiftAndHideTheHandAndTheTextIsWrittenOnce) {
    BootAt(0, 0);
    RunPairing();
    Game().isPause = true;
    Screen().SetHelpState(Help::TochDown, 0);
    // A marker text: if the second TochDown wrote the instruction again, the marker would be gone.
    Screen()._HelpText->SetText("kept");
    Screen().SetHelpState(Help::TochDown, 0);
    EXPECT_EQ(Screen()._HelpText->GetText(), "kept") << "later demonstrations only show the hand";

    const glm::vec3 rest = Screen()._HelpHandDefaultVec;
    // The number is a distance below the rest position, not a move from where the hand is now.
    // That is why 0 brings it back after 300.
    Screen().SetHelpState(Help::TouchMove, 300);
    EXPECT_EQ(Hand()->transform().Position(), rest - glm::vec3(0, 300, 0));
    Screen().SetHelpState(Help::TouchMove, 0);
    EXPECT_EQ(Hand()->transform().Position(), rest);
    Screen().SetHelpState(Help::TouchUp, 0);
    EXPECT_EQ(SpriteOf(Hand()), UIReady::kHandUp);
    Screen().SetHelpState(Help::HideHead, 0);
    EXPECT_FALSE(Shown(Hand()));
    // The hand was last lifted and then hidden, so this prompt has to undo both: show it and put
    // the pressed sprite back.
    Screen().SetHelpState(Help::TochDown, 0);
    EXPECT_TRUE(Shown(Hand()));
    EXPECT_EQ(SpriteOf(Hand()), UIReady::kHandDown);
}

TEST_F(Pairing, RepeatedPayoutsOfferTheCloseButtonOnceAndClosingEndsTheTutorial) {
    BootAt(0, 1); // second tutorial match: mHelp 11
    RunPairing();
    Game().isPause = true;
    // The tutorial's progress is read from mHelp: 11 during this match, 12 once the close button
    // is offered, 0 when it is over.
    ASSERT_EQ(Game().mHelp, 11);
    Screen().SetHelpState(Help::TochDown, 0);
    Screen().SetHelpState(Help::OverOnce, 0);
    EXPECT_EQ(Game().mHelp, 12);
    EXPECT_TRUE(Shown(Close()));
    auto* image = Close()->GetComponent<bb::Image>();
    EXPECT_EQ(image->Color(), glm::vec4(255, 255, 255, 0));
    // Lands inside the fade, where a restart would be visible as alpha falling back to 0. The
    // repeated calls below take no step, so alpha must stay exactly equal.
    StepSeconds(0.3);
    const float midFade = image->Color().a;
    EXPECT_GT(midFade, 0.0f);
    for (int i = 0; i < 4; ++i)
        Screen().SetHelpState(Help::OverOnce, 0); // the other soldiers of the payout
    EXPECT_EQ(image->Color().a, midFade) << "the fade starts once";
    EXPECT_EQ(Game().mHelp, 12);
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(image->Color().a, 1.0f);

    const uint64_t sounds = Sounds();
    Tap(Close());
    EXPECT_EQ(Sounds(), sounds + 1);
    // The button is switched off at the tap, while the mask is still fading, so a second tap
    // cannot start the closing again.
    EXPECT_FALSE(Screen()._HelpCloseButton->Interactable());
    EXPECT_EQ(Game().mHelp, 12) << "the tutorial ends when the mask has faded";
    StepSeconds(0.6);
    EXPECT_EQ(Game().mHelp, 0);
    EXPECT_FALSE(Shown(Screen()._HelpLayer));
    EXPECT_FLOAT_EQ(Screen()._HelpMask->Alpha(), 0.0f);
}
