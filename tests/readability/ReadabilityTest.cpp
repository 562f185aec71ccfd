// Every text of every screen and state, in both languages, at 540x960: at least 14 px and at
// least 4.5:1 against what is drawn behind it, measured on the real picture.
#include "../screens/ScreenTestKit.h"
#include "../support/HiddenWindow.h"
#include "TextReadings.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/TweenSystem.h"
#include "game/match/PlayerBot.h"
#include "game/screens/UIReady.h"
#include "game/units/HelpPlayer.h"
#include "harness/ScreenShow.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace screens_test;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr float kMinPixels = 14.0f;
constexpr float kMinRatio = 4.5f;

// The window is shared, so the options must suit all its users here; it is null, with the reason
// in whyNot, when none can be opened.
bb::Window* SharedWindow(std::string* whyNot) {
    return testsupport::SharedHiddenWindow({.width = kWidth, .height = kHeight, .vsync = false, .resizable = false},
                                           whyNot);
}

ReqData ShopRecord() {
    ReqData r = FirstRun();
    // One cell of each kind on every page: worn, owned, for sale, locked.
    for (int i : {1, 10, 19})
        r.ArrShopEnemy[i] = 1;
    for (int i : {2, 11})
        r.ArrShopEnemy[i] = 2;
    return r;
}

// Fixture that reads text from a drawn game. SetUp only gets the window or skips; the engine is
// made anew by BootDrawn, so one test can go through many states without leftovers.
class Readability : public ScreenTest {
protected:
    void SetUp() override {
        std::string why;
        window = SharedWindow(&why);
        if (!window) GTEST_SKIP() << "no GL context can be created here: " << why;
    }

    // The game scene as ScreenTest boots it, drawn by a renderer of its own at 540x960.
    void BootDrawn(BootOptions o) {
        o.screen = {kWidth, kHeight};
        // The readings were built on references to the engine, its UI and its renderer, so they go
        // before the engine does. The ui pointer also leads into the old engine and is cleared
        // with it.
        readings.reset();
        ui = nullptr;
        engine.reset();
        engine = Scenarios::NewEngine(o.assets, {}, o.seed);
        // The saved record has to be in the preferences before a scene loads. Without a record the
        // new engine's preferences are left as they are.
        if (o.record) engine->prefs().SetString("BrawlboxSave", o.record->ToJson());
        AdEventQueue::Of(*engine);
        engine->AddSystem<bb::sdk::AdSdk>(o.ads, o.seed, [e = engine.get()] { return e->HostTime(); });
        ScreenLayouts::EnsureUi(*engine);
        ui = engine->GetSystem<bb::UiSystem>();
        ui->SetScreenSize(o.screen);
        auto& renderer = engine->AddSystem<bb::Renderer>(*engine, window->Context());
        // Steps no longer draw by themselves, which matters because some states wait for thousands
        // of steps before one picture is needed.
        renderer.SetRenderEachFrame(false);
        // The UI measures text with the same renderer that draws it, so the layout fits the glyphs
        // on the picture.
        ui->SetTextMeasurer(renderer.Measurer());
        readings = std::make_unique<readability::TextReadings>(*engine, *ui, renderer, glm::ivec2(kWidth, kHeight));
        GameBoot::RegisterScenes(*engine, SceneOptions{o.chinese});
        // The splash state stops at scene 0, since the check for the start screen below would fail
        // there.
        if (splash) {
            engine->scenes().LoadScene(0);
            Step();
            return;
        }
        engine->scenes().LoadScene("BrawlboxScene");
        Step();
        ASSERT_TRUE(Scenarios::AtStartScreen());
    }

    // Taps Start and waits up to 400 steps for the match to run. The final check proves that the
    // saved record led to the tutorial stage the caller wants.
    void StartTutorial(int stage) {
        Tap(Menus().menuStar->FindChild("Start"));
        ASSERT_TRUE(StepUntil([&] { return !Game().isPause; }, 400));
        ASSERT_EQ(Game().GetHelpID(), stage);
    }

    bb::Window* window = nullptr;
    std::unique_ptr<readability::TextReadings> readings;
    // Read by BootDrawn, so it must be set before that call.
    bool splash = false;
};

// Declared early because the set-up functions in State take the fixture, while the fixture's own
// table is made of State.
class ReadabilityStates;

// One row of the table: a label, a saved record if the state needs one, and the steps that lead
// from the booted scene to the moment to be read.
struct State {
    std::string name;
    std::optional<ReqData> record;
    std::function<void(ReadabilityStates&)> prepare;
};

// The fixture with the table of states, whose set-ups step and tap it.
class ReadabilityStates : public Readability {
protected:
    static std::vector<State> All();
    void Run();
};

} // namespace

std::vector<State> ReadabilityStates::All() {
    auto show = [](const char* name) {
        // Captures only the pointer, which is enough because the names passed in are string
        // literals and outlive the table.
        return [name](ReadabilityStates& t) { ASSERT_TRUE(ScreenShow::Prepare(*t.engine, name)); };
    };
    auto tutorial = [](int stage, const char* moment) {
        State s;
        s.name = std::string("tutorial ") + std::to_string(stage) + " " + moment;
        ReqData r = FirstRun();
        // The stage follows from the saved level: level 0 gives stage 1, level 2 gives stage 3.
        // StartTutorial checks that this holds.
        r.Level = stage - 1;
        s.record = r;
        const std::string m = moment;
        s.prepare = [stage, m](ReadabilityStates& t) {
            t.StartTutorial(stage);
            UIReady& screen = *UIReady::Instance;
            // The three moments lie on one path. "waiting" stops before the drag is shown,
            // "instruction" stops 0.6 s into it, and "your turn" goes on until the close button
            // appears, for at most 4000 steps.
            if (m == "waiting") {
                t.StepSeconds(0.4);
                ASSERT_TRUE(Shown(screen._HelpWaiting));
                return;
            }
            ASSERT_TRUE(t.StepUntil([] { return HelpPlayer::Instance->mState == HelpPlayer::EnumState::MouseDrag; }));
            t.StepSeconds(0.6);
            if (m == "instruction") return;
            ASSERT_TRUE(t.StepUntil([&] { return Shown(&screen._HelpCloseButton->gameObject()); }, 4000));
            t.StepSeconds(0.6);
        };
        return s;
    };
    std::vector<State> states = {
        {"splash", std::nullopt, [](ReadabilityStates& t) { t.StepSeconds(0.5); }},
        {"start", std::nullopt, show("start")},
        {"start refused upgrade", std::nullopt,
         [](ReadabilityStates& t) {
             ASSERT_TRUE(ScreenShow::Prepare(*t.engine, "start"));
             t.Tap(t.Menus().menuStar->FindChild("EnemyNum"));
             t.StepSeconds(0.1);
         }},
        {"pairing", std::nullopt, show("pairing")},
        {"match", std::nullopt, show("match")},
        {"match later", std::nullopt,
         [](ReadabilityStates& t) {
             ASSERT_TRUE(ScreenShow::Prepare(*t.engine, "match"));
             t.StepSeconds(8.3);
         }},
        {"match clash", std::nullopt,
         [](ReadabilityStates& t) {
             // Soldiers meet: a kill number is up, whole.
             ASSERT_TRUE(ScreenShow::Prepare(*t.engine, "match"));
             // A kill number is found by its leading minus sign. The opacity must be above 0.95,
             // because a half-faded number would give a low contrast that says nothing about its
             // real colour.
             ASSERT_TRUE(t.StepUntil(
                 [&] {
                     for (const bb::TextMesh* m : t.engine->FindComponents<bb::TextMesh>())
                         if (m->IsActiveAndEnabled() && !m->Text().empty() && m->Text()[0] == '-' &&
                             m->Color().a > 0.95f)
                             return true;
                     return false;
                 },
                 3000));
         }},
        {"win", std::nullopt, show("win")},
        {"loss", std::nullopt, show("loss")},
        {"shop", ShopRecord(), show("shop")},
        {"shop page 2", ShopRecord(),
         [](ReadabilityStates& t) {
             ASSERT_TRUE(ScreenShow::Prepare(*t.engine, "shop"));
             t.Tap(t.Menus().menuShop->FindChild("PageForward"));
             t.StepSeconds(0.6);
         }},
        {"shop page 3", ShopRecord(),
         [](ReadabilityStates& t) {
             ASSERT_TRUE(ScreenShow::Prepare(*t.engine, "shop"));
             t.Tap(t.Menus().menuShop->FindChild("PageForward"));
             t.StepSeconds(0.6);
             t.Tap(t.Menus().menuShop->FindChild("PageForward"));
             t.StepSeconds(0.6);
         }},
        {"shop not enough gold", ShopRecord(),
         [](ReadabilityStates& t) {
             ASSERT_TRUE(ScreenShow::Prepare(*t.engine, "shop"));
             t.Tap(t.Menus().menuShop->FindChild("Page0")->FindChild("Cell1"));
             t.StepSeconds(0.1);
         }},
        {"settings", std::nullopt, show("settings")},
        {"about", std::nullopt, show("about")},
    };
    // Adds 3 stages times 3 moments, 9 states, to the 15 above. With two languages that makes 48
    // boots.
    for (int stage = 1; stage <= 3; ++stage)
        for (const char* moment : {"waiting", "instruction", "your turn"})
            states.push_back(tutorial(stage, moment));
    return states;
}

void ReadabilityStates::Run() {
    // Names the folder for a picture of each state; when it is not set, no pictures are written.
    const char* shots = std::getenv("BRAWLBOX_SHOTS");
    std::vector<std::string> failures;
    int read = 0;
    for (const State& state : All()) {
        for (bool chinese : {false, true}) {
            const std::string where = state.name + (chinese ? " (zh)" : " (en)");
            SCOPED_TRACE(where);
            splash = state.name == "splash";
            BootOptions o;
            o.chinese = chinese;
            o.record = state.record;
            BootDrawn(o);
            state.prepare(*this);
            // A failed ASSERT only leaves the set-up function it is in, so it has to be looked for
            // here. Otherwise the wrong screen would be measured.
            if (HasFatalFailure()) return;
            const auto found = readings->Measure();
            // A state in which no text is found would pass without checking anything, so it counts
            // as a failure.
            EXPECT_FALSE(found.empty()) << where << ": no text read";
            for (const auto& h : readings->Hidden())
                std::printf("%-34s %-32s covered\n", where.c_str(), ("\"" + h + "\"").c_str());
            for (const auto& r : found) {
                ++read;
                std::printf("%-34s %-32s %5.1f px  ink %4.0f  %5.2f:1%s\n", where.c_str(),
                            ("\"" + r.text + "\"").c_str(), r.em, r.inkHeight, r.ratio, r.world ? "  (world)" : "");
                // The size has a slack of 0.01 px for rounding, so 13.995 passes and 13.98 fails.
                // The contrast has none.
                if (r.em + 0.01f < kMinPixels || r.ratio < kMinRatio) {
                    std::ostringstream s;
                    s << where << ": \"" << r.text << "\" " << r.em << " px, " << r.ratio << ":1";
                    failures.push_back(s.str());
                }
            }
            // Two texts on top of each other read as neither.
            for (size_t a = 0; a < found.size(); ++a)
                for (size_t b = a + 1; b < found.size(); ++b) {
                    // A box holds its first and last pixel, both included, hence the + 1. Columns
                    // 0 to 9 and 5 to 14 share 9 - 5 + 1 = 5 columns; a result of zero or less
                    // means no overlap.
                    const glm::ivec4 p = found[a].inkBox, q = found[b].inkBox;
                    const int w = std::min(p.z, q.z) - std::max(p.x, q.x) + 1;
                    const int h = std::min(p.w, q.w) - std::max(p.y, q.y) + 1;
                    auto area = [](glm::ivec4 r) { return (r.z - r.x + 1) * (r.w - r.y + 1); };
                    // Fails when more than a fifth of the smaller box is covered; multiplying by 5
                    // keeps it in whole numbers. For a smaller box of 100 pixels, 20 shared pixels
                    // pass and 21 fail.
                    if (w > 0 && h > 0 && w * h * 5 > std::min(area(p), area(q)))
                        failures.push_back(where + ": \"" + found[a].text + "\" and \"" + found[b].text +
                                           "\" on top of each other");
                }
            if (shots) {
                std::string file = where;
                // Spaces and brackets become underscores, so "start (en)" is saved as
                // start__en_.png.
                for (char& c : file)
                    if (c == ' ' || c == '(' || c == ')') c = '_';
                readings->Picture().WritePng(std::filesystem::path(shots) / (file + ".png"));
            }
        }
    }
    std::printf("%d texts read, %zu below 14 px or 4.5:1\n", read, failures.size());
    std::ostringstream all;
    for (const auto& f : failures)
        all << "\n  " << f;
    // Failures are collected and reported together, so one run lists all the texts to mend instead
    // of stopping at the first.
    EXPECT_TRUE(failures.empty()) << failures.size() << " texts too small or too faint:" << all.str();
}

TEST_F(ReadabilityStates, EveryTextIsLargeAndClearEnoughOnEveryScreen) {
    Run();
}
