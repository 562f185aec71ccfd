/*
 * Drives the ad cover and the banner through the real screens, with the quick ad settings standing
 * in for a network. A test boots the game, and the video tests then open the shop and tap its gold
 * button. They compare what the cover shows with the ad counters and the gold in the record, while
 * the banner test compares screen rectangles with the board camera's viewport.
 */
#include "ScreenTestKit.h"

#include "engine/render/Camera.h"
#include "game/screens/UIGameStart.h"
#include "game/screens/UIShop.h"

using namespace screens_test;

namespace {

class AdScreens : public ScreenTest {
protected:
    // Looked up afresh at each call, so it stays right after a second Boot; call it only once the
    // game has booted.
    AdOverlay& Overlay() { return *engine->FindComponent<AdOverlay>(); }
    bb::GameObject* VideoGold() { return Menus().menuShop->FindChild("VideoGold"); }
    void OpenShop() { Tap(Menus().menuStar->FindChild("Shop")); }
};

} // namespace

TEST_F(AdScreens, AVideoCoversTheGameWithItsCountdownAndBlocksTheButtonsBeneath) {
    auto ads = QuickAds();
    ads.videoLength = 3;
    Boot({.ads = ads});
    OpenShop();
    Tap(VideoGold());
    ASSERT_TRUE(StepUntil([&] { return Overlay().Covering(); }, 200));
    EXPECT_EQ(Overlay().title->GetText(), "REWARDED VIDEO");
    EXPECT_EQ(Overlay().countdown->GetText(), "Reward in 3 s");
    EXPECT_EQ(Overlay().hint->GetText(), "Closing now gives no reward");
    StepSeconds(1.5);
    // The countdown rounds up: 3 - 1.5 leaves 1.5 s, shown as 2.
    EXPECT_EQ(Overlay().countdown->GetText(), "Reward in 2 s");
    // A tap meant for the shop lands on the cover.
    const int videos = Ads().Stats().videosShown;
    Tap(VideoGold());
    EXPECT_EQ(Ads().Stats().videosShown, videos);
    // The gold is paid while the cover is still up, so the wait stops in time to read the final
    // text.
    ASSERT_TRUE(StepUntil([&] { return Record().mGold == 50; }, 200));
    EXPECT_EQ(Overlay().countdown->GetText(), "Reward earned!");
    ASSERT_TRUE(StepUntil([&] { return !Overlay().Covering(); }, 100));
}

TEST_F(AdScreens, ClosingAVideoBeforeItsEndGrantsNothing) {
    for (bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "zh" : "en");
        auto ads = QuickAds();
        ads.videoLength = 3;
        // The first pass ends with 50 gold and the second expects 0, so each language needs a
        // fresh boot.
        Boot({.chinese = chinese, .ads = ads});
        OpenShop();
        Tap(VideoGold());
        ASSERT_TRUE(StepUntil([&] { return Overlay().Covering(); }, 200));
        if (chinese) {
            EXPECT_EQ(Overlay().countdown->GetText(), "3 秒后获得奖励");
        }
        StepSeconds(1);
        Tap(Overlay().closeButton);
        EXPECT_FALSE(Overlay().Covering());
        // 1 s watched plus these 4 s outlast the 3 s video, so a reward merely paid late would
        // show up here.
        StepSeconds(4);
        EXPECT_EQ(Record().mGold, 0);
        EXPECT_EQ(Ads().Stats().rewards, 0);
        // The next request plays a new video to its end and pays.
        Tap(VideoGold());
        ASSERT_TRUE(StepUntil([&] { return Record().mGold == 50; }, 500));
    }
}

TEST_F(AdScreens, TheBannerTakesAStripAtTheBottomAndTheBoardTheRest) {
    Boot();
    bb::Camera* camera = Game().cameraGame->GetComponent<bb::Camera>();
    // The viewport is read from this camera further down, so one must exist.
    if (!camera) camera = &Game().cameraGame->AddComponent<bb::Camera>();
    ASSERT_TRUE(StepUntil([&] { return Overlay().banner->ActiveSelf(); }, 200)) << "the start-up banner";
    Step();
    const bb::UiRect strip = ui->ScreenRect(*Overlay().banner);
    // Screen y grows downwards: the strip's largest y is the bottom edge of the 720 x 1280 screen.
    EXPECT_NEAR(strip.Max().y, 1280, 0.5f);
    EXPECT_NEAR(strip.size.y, AdOverlay::kBannerHeight, 0.5f);
    EXPECT_NEAR(strip.size.x, 720, 0.5f);
    const glm::vec4 viewport = camera->ViewportRect();
    // The viewport is in fractions of the screen, w being its height: the board loses just the
    // banner's share of 1280.
    EXPECT_NEAR(viewport.w, 1.0f - AdOverlay::kBannerHeight / 1280.0f, 1e-4f);
    EXPECT_EQ(viewport.y, 0.0f);
    // The screens' buttons all sit above it.
    for (bb::GameObject* button : {&UIGameStart::Instance->_ButtonEnemyNum->gameObject(),
                                   Menus().menuStar->FindChild("Start"), Menus().menuStar->FindChild("Shop")})
        EXPECT_LE(ui->ScreenRect(*button).Max().y, strip.min.y) << button->Name();
}
