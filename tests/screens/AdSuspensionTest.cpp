#include "ScreenTestKit.h"

#include "engine/audio/AudioSource.h"
#include "engine/tween/Tween.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIGameStart.h"
#include "game/services/AdManager.h"
#include "game/services/AdSdkManager.h"
#include "game/services/AudioManager.h"

#include <chrono>
#include <thread>

using namespace screens_test;
using Menu = UIManager::EnumMenu;

namespace {

// The ad stand-in on its own thread and the wall clock, as in the game: every answer arrives
// whenever the SDK's thread gets to it, and the test waits in real time.
bb::sdk::AdSdkSettings RealAds(double latency) {
    auto s = QuickAds();
    s.clock = bb::sdk::AdSdkSettings::Clock::Real;
    s.initLatency = 0.05;
    s.latencyMin = s.latencyMax = latency;
    s.videoLength = 0.6;
    return s;
}

class AdSuspension : public ScreenTest {
protected:
    // Steps (in real time: a little sleep per step) until `done` holds or `seconds` have passed.
    bool StepRealUntil(const std::function<bool()>& done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    bool VideoReady() { return Ads().VideoReady(AdSdkManager::mPlacementId_rewardvideo_all); }
    // Plays the preloaded video to its end, so the next request has to wait for a load.
    void UseUpTheVideo() {
        ASSERT_TRUE(StepRealUntil([&] { return VideoReady(); }, 5));
        AdManager::Instance()->showVideo([] {});
        ASSERT_TRUE(StepRealUntil([&] { return !AdManager::VideoRequestOpen() && !engine->Suspended(); }, 5));
        ASSERT_FALSE(VideoReady());
    }
    float MusicVolume() { return AudioManager::Instance->Music()->Volume(); }
    UIGameOver& Result() { return *UIGameOver::Instance; }
};

} // namespace

// A video in the middle of a match: from the show until the close nothing of the game moves (no
// fixed step, no game time, no tween, no delayed call), the music ducks; afterwards the match goes
// on from where it stood and the reward is paid.
TEST_F(AdSuspension, AVideoSuspendsTheMatchAndItResumesWhereItWas) {
    Boot({.ads = RealAds(0.05)});
    ASSERT_TRUE(StepRealUntil([&] { return VideoReady(); }, 5));
    Tap(Menus().menuStar->FindChild("Start"));
    ASSERT_TRUE(StepUntil([&] { return !Game().isPause; }, 300));
    StepSeconds(2);
    // The shop's gold video, asked for from code: the match has no button for one.
    bool rewarded = false;
    AdManager::Instance()->showVideo([&] { rewarded = true; });
    ASSERT_TRUE(StepRealUntil([&] { return engine->Suspended(); }, 2));
    const uint64_t steps = engine->FixedStepCount();
    const double time = engine->Time();
    // Set going under the video: a delayed call, a tween.
    int delayedCalls = 0;
    engine->scheduler().After(&Game().gameObject(), 0.1, [&] { ++delayedCalls; });
    bb::GameObject* bar = Result().uiSlider;
    const glm::vec3 barAt = bar->transform().LocalPosition();
    bb::Tween::LocalMove(bar, barAt + glm::vec3(0, 100, 0), 0.5f);
    EXPECT_LT(MusicVolume(), 1.0f) << "the music ducks";
    ASSERT_TRUE(StepRealUntil([&] { return !engine->Suspended(); }, 5)) << "the video closes by itself";
    EXPECT_TRUE(rewarded);
    EXPECT_EQ(engine->FixedStepCount(), steps) << "no fixed step under the video";
    EXPECT_DOUBLE_EQ(engine->Time(), time);
    EXPECT_EQ(delayedCalls, 0);
    EXPECT_EQ(bar->transform().LocalPosition(), barAt) << "tweens stood still";
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);
    StepSeconds(0.2);
    EXPECT_EQ(delayedCalls, 1) << "the game goes on where it stood";
    EXPECT_GT(engine->FixedStepCount(), steps);
}

// The Giants video asked for on the start screen, still loading when the player starts the match:
// it is not shown at all (its reward, a big starting army, could no longer be given).
TEST_F(AdSuspension, AVideoThatLoadsAfterItsScreenHasGoneIsNotShown) {
    Boot({.ads = RealAds(0.4)});
    UseUpTheVideo();
    const int shown = Ads().Stats().videosShown;
    Tap(UIGameStart::Instance->_ButtonBigEnemy);
    Tap(Menus().menuStar->FindChild("Start"));
    ASSERT_TRUE(StepRealUntil([&] { return VideoReady(); }, 5)) << "the load completes during the pairing";
    StepRealUntil([&] { return engine->Suspended(); }, 0.5);
    EXPECT_EQ(Ads().Stats().videosShown, shown) << "no video covers the match";
    EXPECT_FALSE(engine->Suspended());
    EXPECT_FALSE(Game().Ad_BigEnemy);
}

// Continue, then Continue x3 while its video is still loading: the last coin lands before the video
// can play, and the reload waits for it; the reward then triples the result before the scene goes.
TEST_F(AdSuspension, TheReloadWaitsForAContinueX3RewardThatIsDue) {
    Boot({.ads = RealAds(1.5)});
    UseUpTheVideo();
    Tap(Menus().menuStar->FindChild("Start"));
    ASSERT_TRUE(StepUntil([&] { return !Game().isPause; }, 300));
    Menus().SetMenuIndex(Menu::Win);
    const int loads = engine->scenes().LoadCount();
    EXPECT_EQ(Saved().mGold, 30) << "saved as the result came in";
    Tap(Result().BtnContinue);
    Tap(Result().BtnContinueX3);
    ASSERT_FALSE(VideoReady());
    ASSERT_TRUE(StepUntil([&] { return Record().mGold == 30; }, 300)) << "Continue's coins have landed";
    StepSeconds(0.5);
    EXPECT_EQ(engine->scenes().LoadCount(), loads) << "the reload waits for the video";
    ASSERT_TRUE(StepRealUntil([&] { return engine->scenes().LoadCount() > loads; }, 8));
    EXPECT_EQ(Ads().Stats().rewards, 2);
    EXPECT_EQ(Saved().mGold, 90);
}
