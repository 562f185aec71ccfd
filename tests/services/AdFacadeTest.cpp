/*
 * Drives the ad managers against a simulated ad SDK and checks what the player, the log and the
 * analytics would see. A test calls `Init`, makes a request, then advances the engine with `Run`,
 * because the SDK's answers arrive only as time passes. Results are read from `logLines`, the
 * `Analytics` records and the SDK's own counters. Tests that need special behaviour change the
 * `QuickAds` settings and call `MakeEngine` before `Init`, and fetch the singletons again through
 * `Instance()` afterwards.
 */
#include "ServicesFixture.h"

#include "game/services/AdManager.h"
#include "game/services/ConstApp.h"
#include "game/services/Main.h"
#include "game/services/bannerScenes.h"
#include "game/services/interstitialScenes.h"
#include "game/services/vidoeScenes.h"

#include <thread>

namespace {

using Position = bb::sdk::AdSdk::BannerPosition;

// The second `Init` must add nothing: one log line, one SDK init call and one analytics session.
TEST_F(ServicesTest, InitRunsOnceAndLogsTheStartUp) {
    AdSdkManager::Instance()->Init();
    AdSdkManager::Instance()->Init();
    const std::vector<std::string> startUp = {"Developer Version of the runtime: 0.1", "Developer init sdk",
                                              " Developer Screen size : {720, 1280}", "Developer DataConsent: 2",
                                              "Developer isEUTrafic: False"};
    auto first = std::find(logLines.begin(), logLines.end(), startUp[0]);
    ASSERT_NE(first, logLines.end());
    // The five start-up lines must follow each other directly and in this order, not merely all be
    // present.
    EXPECT_TRUE(std::equal(startUp.begin(), startUp.end(), first));
    EXPECT_EQ(CountLogged("Developer init sdk"), 1);
    EXPECT_EQ(sdk->Stats().initCalls, 1);
    EXPECT_EQ(sdk->Channel(), ConstApp::Stat_channelId);
    EXPECT_EQ(Analytics("start_session").size(), 1u);
    EXPECT_EQ(AdSdkManager::appId, ConstApp::Ads_Android_appId);

    EXPECT_FALSE(Logged("Developer Develop callback SDK initSuccess")) << "the SDK answers later";
    Run(1);
    EXPECT_TRUE(Logged("Developer Develop callback SDK initSuccess"));
    EXPECT_TRUE(Logged("Developer init video....placementId:" + ConstApp::Ads_Android_mPlacementId_rewardvideo_all));
    EXPECT_TRUE(Logged("Developer callback didGetUserLocation(): 2"));
    // The app key must not appear in any line logged during start-up, whatever the line is about.
    for (const auto& line : logLines)
        EXPECT_EQ(line.find(ConstApp::Ads_Android_appKey), std::string::npos) << line;
    EXPECT_EQ(std::string(AdSdkManager::Instance()->gameObject().Name()), "AdSdkManager");
    EXPECT_TRUE(AdSdkManager::Instance()->gameObject().SurvivesLoad());
}

// An EU user gets location code 1 and one consent dialog, any other user code 2 and none.
// `MakeEngine` starts each pass with fresh counters, so the second pass can expect zero dialogs.
TEST_F(ServicesTest, EuUserWithoutConsentIsAskedOnce) {
    for (bool eu : {true, false}) {
        auto s = QuickAds();
        s.euUser = eu;
        MakeEngine(s);
        AdSdkManager::Instance()->Init();
        Run(2);
        EXPECT_EQ(sdk->Stats().consentDialogs, eu ? 1 : 0);
        EXPECT_TRUE(Logged("Developer callback didGetUserLocation(): " + std::to_string(eu ? 1 : 2)));
    }
}

// A request before anything has loaded (the SDK not even initialised) plays the video once it
// loads; the action runs on the reward, on the game loop, never inside the request.
TEST_F(ServicesTest, RewardRequestedBeforeLoadRunsOnTheReward) {
    AdSdkManager::Instance()->Init();
    int rewards = 0;
    // A default-constructed id matches no running thread, so the comparison at the end also fails
    // if the action never ran.
    std::thread::id where;
    AdManager::Instance()->showVideo([&] {
        ++rewards;
        where = std::this_thread::get_id();
    });
    EXPECT_EQ(rewards, 0);
    // `isTouchLoad` marks a request that is waiting for a load. It is cleared once the video is
    // shown, so a later load doesn't play one unasked.
    EXPECT_TRUE(vidoeScenes::Instance()->isTouchLoad);
    Run(1.5);
    EXPECT_EQ(sdk->Stats().videosShown, 1);
    EXPECT_EQ(rewards, 0) << "the video is still playing";
    EXPECT_FALSE(vidoeScenes::Instance()->isTouchLoad);
    // Four seconds in total are enough for init, load and the whole video; the reward comes only
    // after playback.
    Run(2.5);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_TRUE(Logged("Developer onReward------"));
    EXPECT_TRUE(Logged("Developer onRewardedVideoAdPlayClosed------isReward:True"));
    ASSERT_EQ(Analytics("charge_request").size(), 1u);
    EXPECT_EQ(Analytics("charge_request")[0]["iap_id"], "视频");
}

// There is one slot for the action, not a queue: the second request overwrites the first, and the
// one video that plays rewards only 'b'.
TEST_F(ServicesTest, TwoRequestsBeforeLoadPlayOneVideoForTheSecondAction) {
    AdSdkManager::Instance()->Init();
    Run(0.4); // initialised, the first video still loading
    // Recording letters rather than a count shows both which action ran and how often.
    std::vector<char> ran;
    AdManager::Instance()->showVideo([&] { ran.push_back('a'); });
    AdManager::Instance()->showVideo([&] { ran.push_back('b'); });
    Run(4);
    EXPECT_EQ(sdk->Stats().videosShown, 1);
    EXPECT_EQ(ran, std::vector<char>{'b'});
}

TEST_F(ServicesTest, VideosThatDoNotRewardRunNothing) {
    // Rates of exactly 0 or 1 take the chance out of the simulation, so each case always ends in
    // the same way.
    struct Case {
        const char* name;
        double closeEarly, playFail, fill;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"closed early", 1, 0, 1, "Developer onRewardedVideoAdPlayClosed------isReward:False"},
        {"play failure", 0, 1, 1, "Developer onRewardedVideoAdPlayFail------code:3001---message:video playback error"},
        {"no fill", 0, 0, 0, "Developer onRewardedVideoAdLoadFail------:code4001--message:no fill"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = QuickAds();
        s.closeEarlyRate = c.closeEarly;
        s.playFailRate = c.playFail;
        s.fillRate = c.fill;
        MakeEngine(s);
        AdSdkManager::Instance()->Init();
        Run(1);
        int rewards = 0;
        AdManager::Instance()->showVideo([&] { ++rewards; });
        // Read after the request, so that a later rise comes from the reload that follows the
        // early close or the play failure.
        const int loadsBefore = sdk->Stats().loadsStarted;
        Run(4);
        EXPECT_EQ(rewards, 0);
        EXPECT_TRUE(Logged(c.line));
        EXPECT_TRUE(Analytics("charge_request").empty());
        // With a fill rate of 0 no load can succeed, so there is no next video to expect.
        if (c.fill > 0) {
            EXPECT_GT(sdk->Stats().loadsStarted, loadsBefore) << "the next video is loaded";
            EXPECT_TRUE(sdk->VideoReady(AdSdkManager::mPlacementId_rewardvideo_all));
        }
    }
}

// The stored action is not cleared by its run, and a reward no request asked for runs nothing.
TEST_F(ServicesTest, RewardRunsTheStoredActionIfThereIsOne) {
    AdSdkManager::Instance()->Init();
    Run(1.5);
    const std::string& video = AdSdkManager::mPlacementId_rewardvideo_all;
    ASSERT_TRUE(sdk->VideoReady(video));
    // Going straight to the SDK bypasses `AdManager`, so no action is stored; the reward is still
    // logged and counted.
    sdk->ShowVideo(video); // a reward no screen asked for
    Run(3.5);
    EXPECT_EQ(sdk->Stats().rewards, 1);
    EXPECT_TRUE(Logged("Developer onReward------"));

    int rewards = 0;
    AdManager::Instance()->showVideo([&] { ++rewards; });
    Run(3.5);
    EXPECT_EQ(rewards, 1);
    ASSERT_TRUE(sdk->VideoReady(video));
    // Shown directly again, with no new request: the action left from the last `showVideo` runs a
    // second time and brings the count to 2.
    sdk->ShowVideo(video);
    Run(3.5);
    EXPECT_EQ(rewards, 2) << "the action stays stored after it ran";
}

// Only 0 means top; any other value tried here, 7 and -1 included, means bottom. The last case
// returns to 0 to show that an earlier bottom banner doesn't stick.
TEST_F(ServicesTest, BannerPositionRuleAndEachCallReplacesTheLast) {
    AdSdkManager::Instance()->Init();
    Run(1);
    const std::string& banner = AdSdkManager::mPlacementId_banner_all;
    struct Case {
        int asked;
        Position shown;
    };
    for (Case c : {Case{0, Position::Top}, Case{1, Position::Bottom}, Case{7, Position::Bottom},
                   Case{-1, Position::Bottom}, Case{0, Position::Top}}) {
        AdManager::Instance()->showBanner(c.asked);
        // Checked before time advances, so the old banner has to go during the call itself and not
        // when the new one arrives.
        EXPECT_FALSE(sdk->Banner(banner).loaded) << "the previous banner is removed first";
        Run(1);
        const auto state = sdk->Banner(banner);
        EXPECT_TRUE(state.visible) << c.asked;
        EXPECT_EQ(state.position, c.shown) << c.asked;
        EXPECT_EQ(state.extras.at("banner_size"), "720x150");
        EXPECT_EQ(state.extras.at("adaptive_orientation"), "portrait");
    }
    EXPECT_EQ(CountLogged("Developer is banner ready...."), 5);
    // Hiding keeps the banner loaded: it is visible again at once, with no `Run` between the two
    // calls for a new load.
    AdSdkManager::Instance()->bannerVisible(false);
    EXPECT_FALSE(sdk->Banner(banner).visible);
    AdSdkManager::Instance()->bannerVisible(true);
    EXPECT_TRUE(sdk->Banner(banner).visible);
}

// The data store's start-up asks for the bottom banner right after Init, before the SDK has answered.
TEST_F(ServicesTest, StartUpBannerShowsAtTheBottomOnceTheSdkIsUp) {
    AdSdkManager::Instance()->Init();
    // The request is made while init is still unanswered, so it has to be kept until the SDK is up
    // and then shown at the position asked for.
    AdManager::Instance()->showBanner(AdManager::Banner_BOTTOM);
    Run(2);
    const auto state = sdk->Banner(AdSdkManager::mPlacementId_banner_all);
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(state.position, Position::Bottom);
    EXPECT_TRUE(Logged("Developer callback onAdImpress :" + AdSdkManager::mPlacementId_banner_all));
    // The impression writes one custom event, and it carries the banner's event id.
    ASSERT_EQ(Analytics("custom_event").size(), 1u);
    EXPECT_EQ(Analytics("custom_event")[0]["event_id"], "横幅");
    EXPECT_EQ(Analytics("custom_event")[0]["parameters"], (nlohmann::json{{"展示", "1"}}));
}

// A banner that fails to load is asked for again, 5 s later, then after waits that double up to
// a minute; before, one failure meant no banner for the rest of the run.
TEST_F(ServicesTest, AFailedBannerLoadIsRetriedWithAGrowingWait) {
    auto s = QuickAds();
    s.loadFailRate = 1;
    MakeEngine(s);
    AdSdkManager::Instance()->Init();
    AdManager::Instance()->showBanner(AdManager::Banner_BOTTOM);
    // Only the start of the line is matched, since the text after the placement id may differ.
    const std::string failed = "Developer callback onAdLoadFail : : " + AdSdkManager::mPlacementId_banner_all;
    auto failures = [&] {
        return static_cast<int>(std::count_if(logLines.begin(), logLines.end(),
                                              [&](const std::string& l) { return l.rfind(failed, 0) == 0; }));
    };
    std::vector<double> at;
    // The limit is 3000 steps of 0.1 s, or 300 s of engine time. The seven waits add up to 255 s,
    // which leaves room for the load times.
    for (int i = 0; i < 300 * 10 && at.size() < 8; ++i) {
        Run(0.1);
        // Failures are stamped with the time at the end of the step that logged them, so each
        // stamp can be up to one step late. The loop adds a stamp for each new failure, even if
        // one step logged several.
        while (static_cast<int>(at.size()) < failures())
            at.push_back(engine->Time());
    }
    ASSERT_EQ(at.size(), 8u);
    // Eight failures give seven gaps. Doubling from 5 gives 10, 20 and 40; the next would be 80
    // and is held at 60 from then on.
    const double waits[] = {5, 10, 20, 40, 60, 60, 60};
    for (size_t k = 0; k < 7; ++k) {
        // Each gap is the wait plus the load's own answer time (0.1 to 0.2 s here).
        EXPECT_GE(at[k + 1] - at[k], waits[k]) << "retry " << k + 1;
        // The extra 0.7 s covers the load's answer time and the 0.1 s polling step.
        EXPECT_LE(at[k + 1] - at[k], waits[k] + 0.7) << "retry " << k + 1;
    }
    EXPECT_FALSE(sdk->Banner(AdSdkManager::mPlacementId_banner_all).visible);
}

// Shown at once when one is ready; otherwise the request loads one and the load shows it.
TEST_F(ServicesTest, InterstitialShowsWhenReadyOrWhenLoadedAndReportsItsCharge) {
    for (bool readyFirst : {true, false}) {
        SCOPED_TRACE(readyFirst ? "ready" : "pending");
        MakeEngine(QuickAds());
        AdSdkManager::Instance()->Init();
        // Without this wait the request comes straight after `Init`, when no interstitial can be
        // loaded yet, and so takes the pending path.
        if (readyFirst) Run(1.5);
        AdSdkManager::Instance()->showChaping();
        // The flag is set only when the request has to wait for a load; with one ready, the ad is
        // shown without it.
        EXPECT_EQ(interstitialScenes::Instance()->isTouchLoad, !readyFirst);
        Run(4);
        EXPECT_EQ(sdk->Stats().interstitialsShown, 1);
        EXPECT_FALSE(interstitialScenes::Instance()->isTouchLoad);
        const auto charges = Analytics("charge_request");
        // Both paths must report exactly one charge and one custom event, so showing from the load
        // callback counts the same as showing at once.
        ASSERT_EQ(charges.size(), 1u);
        EXPECT_EQ(charges[0]["iap_id"], "插屏");
        const auto events = Analytics("custom_event");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["event_id"], "插屏");
        const std::string id = AdSdkManager::mPlacementId_interstitial_all;
        EXPECT_TRUE(Logged("Developer callback onInterstitialAdClose :" + id));
        EXPECT_TRUE(sdk->InterstitialReady(id)) << "the next one is loaded after the close";
    }
}

// Requests made before the failure is known are neither played nor shown afterwards, and the
// stored reward action stays unrun.
TEST_F(ServicesTest, InitFailureIsLoggedAndRewardsNeverRun) {
    auto s = QuickAds();
    s.initFail = true;
    MakeEngine(s);
    AdSdkManager::Instance()->Init();
    int rewards = 0;
    AdManager::Instance()->showVideo([&] { ++rewards; });
    AdManager::Instance()->showBanner(1);
    Run(5);
    EXPECT_TRUE(Logged("Developer callback SDK initFail:network unavailable"));
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(sdk->Banner(AdSdkManager::mPlacementId_banner_all).visible);
}

// Adding the `Main` component is enough to initialise the SDK once the engine runs; the test never
// calls `Init` itself. The panel's calls then reach the same managers the game uses, and its
// `showBanner` asks for the top position.
TEST_F(ServicesTest, TestPanelStartsTheSdkAndForwards) {
    auto& panel = engine->CreateObject("Main")->AddComponent<Main>();
    Run(1);
    EXPECT_TRUE(AdSdkManager::Instance()->isInit);
    Run(1);
    panel.showBanner();
    Run(1);
    EXPECT_EQ(sdk->Banner(AdSdkManager::mPlacementId_banner_all).position, Position::Top);
    panel.bannerVisible(false);
    EXPECT_FALSE(sdk->Banner(AdSdkManager::mPlacementId_banner_all).visible);
    panel.showVideo();
    Run(3);
    EXPECT_EQ(sdk->Stats().rewards, 1);
}

// The callback passed to `ShowLuFengxiang` is dropped, not run later, so a caller must not wait
// for it. Using `AdManager` this way also doesn't start the SDK: its init count stays 0.
TEST_F(ServicesTest, ShareHooksDoNothing) {
    bool ran = false;
    auto* ads = AdManager::Instance();
    ads->ShowLuStar();
    ads->ShowLuEnd();
    ads->ShowLuFengxiang([&] { ran = true; });
    ads->ShowLuFengxiangTest();
    ads->ShowGuanzhu();
    ads->event_custom("x");
    Run(1);
    EXPECT_FALSE(ran);
    EXPECT_EQ(sdk->Stats().initCalls, 0);
    EXPECT_EQ(std::string(ads->gameObject().Name()), "AdManager");
}

} // namespace

namespace {

// The SDK on wall time, answering from its thread while the game loop steps and asks for videos:
// every reward still runs on the game loop. The TSan build (tools/tsan.sh) runs this.
TEST_F(ServicesTest, EventsFromTheSdkThreadRunOnTheGameLoop) {
    auto s = QuickAds();
    s.clock = bb::sdk::AdSdkSettings::Clock::Real;
    s.initLatency = 0.001;
    s.latencyMin = 0;
    s.latencyMax = 0.003;
    s.videoLength = 0.004;
    s.bannerRefresh = 0.003;
    // Some videos close early and some loads find no ad, so the reload and retry paths also run
    // while the two threads compete.
    s.closeEarlyRate = 0.2;
    s.fillRate = 0.8;
    s.clickRate = 0.5;
    MakeEngine(s);
    AdSdkManager::Instance()->Init();
    AdManager::Instance()->showBanner(1);
    const auto main = std::this_thread::get_id();
    // Plain variables are enough because the actions should run only on this thread. A call from
    // the SDK's thread would set `offLoop` and would also be a data race for TSan to report.
    int rewards = 0;
    bool offLoop = false;
    // The run ends at 25 rewards; the 20 s limit only stops it from hanging if rewards cease to
    // arrive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (rewards < 25 && std::chrono::steady_clock::now() < deadline) {
        // Asked for on each pass, whether or not a video is playing. A new request replaces the
        // stored action with an identical one, so whichever is stored when a reward arrives
        // updates the same counters.
        AdManager::Instance()->showVideo([&] {
            ++rewards;
            offLoop |= std::this_thread::get_id() != main;
        });
        // The short sleeps give the SDK's thread real time to answer between steps, so its events
        // land at varying points of the loop.
        for (int i = 0; i < 3; ++i) {
            engine->StepHeadless();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    EXPECT_GE(rewards, 25);
    EXPECT_FALSE(offLoop);
    // Early closes and failed loads must add no charge, and no reward may be charged twice or
    // missed.
    EXPECT_EQ(Analytics("charge_request").size(), static_cast<size_t>(rewards)) << "one charge per reward";
}

} // namespace
