/*
 * Checks which panels, cameras and pause state a menu switch leaves behind, and when the splash
 * gives way to the game scene. The menu tests start from the loaded game scene after one frame,
 * switch through SetMenuIndex and read the result as short strings, so one comparison covers a
 * whole set of panels or cameras. The splash tests build engines of their own, register a small
 * board as the game scene and pass the seconds to Frame, since the switch depends on the time
 * added up.
 */
#include "GameTestSupport.h"

#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/match/DicePlayer.h"
#include "game/match/GameManager.h"
#include "game/scenes/LoadingScene.h"
#include "game/screens/Loading.h"
#include "game/screens/UIManager.h"
#include "harness/Scenarios.h"

#include <gtest/gtest.h>

using namespace testing_support;
using Menu = UIManager::EnumMenu;

namespace {

struct MenuFixture : ::testing::Test {
    std::unique_ptr<bb::Engine> engine = Scenarios::NewEngine(kShippedAssets, {});
    void SetUp() override {
        LoadGameScene(*engine);
        engine->StepHeadless();
    }
    UIManager& Menus() { return *UIManager::Instance; }
    GameManager& Game() { return *GameManager::Instance; }
    // Visible panels as letters in the order start, shop, result, settings, ready.
    std::string Visible() {
        std::string s;
        const std::pair<bb::GameObject*, char> panels[] = {{Menus().menuStar, 'S'},
                                                           {Menus().menuShop, 'H'},
                                                           {Menus().menuResult, 'R'},
                                                           {Menus().menuSetting, 'T'},
                                                           {Menus().menuReady, 'P'}};
        for (auto [p, letter] : panels)
            if (p->ActiveSelf()) s += letter;
        return s;
    }
    // Both cameras on would read "uigame" and none would read as empty, so a match with "ui" or
    // "game" also proves that the other one is off.
    std::string Cameras() {
        return std::string(Game().cameraUI->ActiveSelf() ? "ui" : "") + (Game().cameraGame->ActiveSelf() ? "game" : "");
    }
};

// Notes what the board camera was doing when its panel appeared.
struct ShowSpy : bb::Component {
    int shows = 0;
    // Starts as true so that a panel that was never shown fails the check for false.
    bool boardCameraOnAtShow = true;
    void OnShow() override {
        ++shows;
        boardCameraOnAtShow = GameManager::Instance->cameraGame->ActiveSelf();
    }
};

} // namespace

TEST_F(MenuFixture, StartUpShowsTheStartScreenWithTheMenuCamera) {
    EXPECT_EQ(Menus().mMenuIndex, Menu::Start);
    EXPECT_EQ(Visible(), "S");
    EXPECT_EQ(Cameras(), "ui");
    EXPECT_TRUE(Game().isPause);
    EXPECT_TRUE(Scenarios::AtStartScreen());
}

TEST_F(MenuFixture, SwitchingToTheCurrentMenuChangesNothing) {
    // A real switch sets the pause flag, so clearing it first reveals whether the call did
    // anything.
    Game().isPause = false;
    Menus().SetMenuIndex(Menu::Start);
    EXPECT_FALSE(Game().isPause);
    EXPECT_EQ(Visible(), "S");
}

TEST_F(MenuFixture, EachSwitchPausesAndShowsItsPanel) {
    struct Case {
        Menu to;
        const char* panels;
        const char* cameras; // after the switch, coming from the start screen
    };
    // Ready comes last because it turns the board camera on, which the check after the loop needs.
    // Setting expects no panel: the index alone does not open it, and the overlay opened by hand
    // below must be closed.
    const Case cases[] = {
        {Menu::Shop, "H", "ui"}, {Menu::Setting, "", "ui"}, {Menu::Empty, "", "ui"},
        {Menu::Win, "R", "ui"},  {Menu::Failed, "R", "ui"}, {Menu::Ready, "P", "game"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.to));
        Menus().SetMenuIndex(Menu::Start);
        Menus().menuSetting->SetActive(true); // an overlay the start screen opened directly
        Game().isPause = false;
        Menus().SetMenuIndex(c.to);
        EXPECT_EQ(Menus().mMenuIndex, c.to);
        EXPECT_TRUE(Game().isPause);
        EXPECT_EQ(Visible(), c.panels);
        EXPECT_EQ(Cameras(), c.cameras);
    }
    // Out of the match: the cameras stay as the board left them.
    Menus().SetMenuIndex(Menu::Win);
    // The same switch to Win gave "ui" in the loop, where it came from the start screen; here it
    // follows Ready.
    EXPECT_EQ(Cameras(), "game");
}

TEST_F(MenuFixture, PairingPanelIsShownBeforeTheMatchIsSetUpAndTheMatchStaysPaused) {
    auto& spy = Menus().menuReady->AddComponent<ShowSpy>();
    // A waiting die and an empty hand would lead to a hand-over in the next unpaused frame, so the
    // empty hand at the end shows that the pause held.
    auto* die = &engine->CreateObject("die")->AddComponent<DicePlayer>();
    die->gameObject().SetActive(false);
    Game().P_My._DiceList.push_back(die);

    Menus().SetMenuIndex(Menu::Ready);
    EXPECT_EQ(spy.shows, 1);
    EXPECT_FALSE(spy.boardCameraOnAtShow);
    EXPECT_TRUE(Game().cameraGame->ActiveSelf());
    for (int i = 0; i < 50; ++i)
        engine->StepHeadless();
    EXPECT_TRUE(Game().isPause);
    EXPECT_EQ(Game().P_My._Dice, nullptr) << "no die is handed over during the pairing sequence";
}

TEST(Loading, SwitchesOnTheFirstFramePastTwoSeconds) {
    struct Case {
        const char* what;
        float preset;
        std::vector<double> frames;
        int switchAfterFrame; // 1-based; 0 = never
    };
    // The limit has to be passed, not just reached. 1.5 + 0.5 is exactly 2.0 and stays, and the
    // next 0.001 switches in frame 2. In the last case three frames add up to 2.0 and the fourth
    // switches. These sums are exact in binary, so rounding cannot blur the limit.
    const Case cases[] = {
        {"exactly 2.0 is not enough", 1.5f, {0.5, 0.001}, 2},
        {"a long first frame switches at once", 0, {2.5}, 1},
        {"short frames add up", 0, {0.75, 0.75, 0.5, 0.02}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bb::Engine engine;
        int built = 0;
        engine.scenes().Register(LoadingScene::kName, [](bb::Engine& e) { LoadingScene::Build(e); });
        engine.scenes().Register("BrawlboxScene", [&](bb::Engine& e) {
            ++built;
            e.CreateObject("board");
        });
        engine.scenes().LoadScene(LoadingScene::kName);
        // Preset after the scene is built and before the first frame, so the case starts with part
        // of the wait already done.
        engine.FindComponent<Loading>()->countTime = c.preset;
        int switched = 0;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            engine.Frame(c.frames[i]);
            // Keeps the first frame after which the game scene is active, counted from 1 to match
            // the table.
            if (!switched && engine.scenes().ActiveName() == "BrawlboxScene") switched = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(switched, c.switchAfterFrame);
        EXPECT_EQ(built, 1);
        EXPECT_EQ(engine.Find("Loading"), nullptr) << "the game scene replaced the splash";
    }
}

// The splash is there from the first frame, in the game's language, and its bar fills with the wait.
TEST(Loading, TheSplashShowsTheTitleAndItsProgressFromTheFirstFrame) {
    for (bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "zh" : "en");
        auto engine = Scenarios::NewEngine(BRAWLBOX_ASSETS_DIR, {}, 1);
        engine->scenes().Register(LoadingScene::kName, [chinese](bb::Engine& e) { LoadingScene::Build(e, chinese); });
        engine->scenes().Register("BrawlboxScene", [](bb::Engine& e) { e.CreateObject("board"); });
        engine->scenes().LoadScene(LoadingScene::kName);
        bb::GameObject* splash = engine->Find("Loading");
        ASSERT_NE(splash, nullptr);
        const bb::GameObject* logo = splash->FindChild("Safe/Logo");
        ASSERT_NE(logo, nullptr);
        // The title art (the start screen's), not a line of text.
        EXPECT_NE(logo->GetComponent<bb::Image>(), nullptr);
        EXPECT_EQ(logo->GetComponent<bb::Text>(), nullptr);
        // This pointer and the loading reference below belong to the splash. They stay usable
        // because the frames in this test add up to 1.9 seconds, short of the switch that would
        // replace the scene.
        const bb::Text* label = splash->FindChild("Safe/Label")->GetComponent<bb::Text>();
        EXPECT_EQ(label->GetText(), std::string(chinese ? "加载中..." : "Loading...") + " 0%");
        const Loading& loading = *engine->FindComponent<Loading>();
        ASSERT_NE(loading.progress, nullptr);
        EXPECT_FLOAT_EQ(loading.progress->Value(), 0.0f);
        engine->Frame(1.0);
        // One second of the two-second wait is half the bar; the later 0.9 makes 1.9 / 2 = 0.95,
        // shown as 95%.
        EXPECT_NEAR(loading.progress->Value(), 0.5f, 1e-6);
        EXPECT_EQ(label->GetText(), std::string(chinese ? "加载中..." : "Loading...") + " 50%");
        engine->Frame(0.9);
        EXPECT_NEAR(loading.progress->Value(), 0.95f, 1e-6);
        EXPECT_EQ(label->GetText(), std::string(chinese ? "加载中..." : "Loading...") + " 95%");
    }
}
