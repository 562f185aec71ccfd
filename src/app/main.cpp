#define SDL_MAIN_HANDLED
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/GameStart.h"
#include "app/HeadlessRecording.h"
#include "app/PortraitTool.h"
#include "app/ReplayRun.h"
#include "app/WindowedGame.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Vibrator.h"
#include "engine/platform/Window.h"
#include "game/data/OnceData.h"
#include "game/data/TableError.h"
#include "game/match/BotSkill.h"
#include "game/replay/InputRecorder.h"
#include "game/scenes/GameBoot.h"
#include "game/screens/UIManager.h"
#include "game/services/AdSdkManager.h"
#include "harness/BalanceReport.h"
#include "harness/CareerSimulator.h"
#include "harness/Scenarios.h"
#include "harness/ScreenShow.h"
#include "harness/Simulator.h"
#include "sdk/ads/AdSdkSettings.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Headless runs without --steps stop at the start screen; this bounds a run that never gets there.
constexpr uint64_t kHeadlessStepLimit = 30000;
// And a quick match that never ends (two bots can tie for ever).
constexpr uint64_t kHeadlessMatchLimit = 90000;

bool HasGameAssets(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "Brawlbox", ec);
}

fs::path DefaultAssets() {
    if (HasGameAssets(BRAWLBOX_DEFAULT_ASSETS)) return BRAWLBOX_DEFAULT_ASSETS;
    if (const fs::path beside = bb::ExecutableDir(); !beside.empty()) return beside / "assets";
    return "assets";
}

// One line on stdout that tests and scripts can read.
void PrintStatus(bb::Engine& engine) {
    std::printf("%s\n", GameSession::StatusLine(engine).c_str());
}

// Careers side by side: one per core, or BRAWLBOX_JOBS of them on a shared machine.
int BalanceJobs() {
    if (const char* jobs = std::getenv("BRAWLBOX_JOBS"))
        if (const auto n = CommandLine::ParseCount(jobs); n && *n > 0) return static_cast<int>(*n);
    return std::max(1u, std::thread::hardware_concurrency());
}

// The ad stand-in's settings for every engine of this run (the simulators make their own): the
// environment's, under --ads. In a window a person closes videos with the overlay's close button, so
// there the stand-in does not also close them by itself unless the variable or --ads says so.
// Returns the fault of a bad BRAWLBOX_ADS or --ads, named, for the usage error.
std::string UseAdSettings(const AppOptions& options) {
    try {
        // A bad variable is refused like a bad --ads, before anything runs with it.
        bb::sdk::AdSdkSettings::FromEnvironment();
    } catch (const std::invalid_argument& e) {
        return std::string("BRAWLBOX_ADS: ") + e.what();
    }
    const bool windowed = !options.headless && !options.screenshot;
    if (!windowed && !options.ads) return std::string();
    try {
        AdSdkManager::UseSettings(
            bb::sdk::AdSdkSettings::FromEnvironment(windowed ? "close_early_rate=0" : "", options.ads.value_or("")));
    } catch (const std::invalid_argument& e) {
        return std::string("--ads: ") + e.what();
    }
    return std::string();
}

int RunHeadless(bb::Engine& engine, const AppOptions& options, std::unique_ptr<replay::Writer> record) {
    // A recorded run's inputs go through the channels the recorder listens to, as in a window.
    HeadlessRecording recording(engine, std::move(record));
    GameSession session(engine, options, recording.Pointer());
    const auto step = [&] {
        engine.StepHeadless();
        session.AfterStep();
        recording.AfterStep();
    };
    if (options.steps) {
        for (uint64_t i = 0; i < *options.steps; ++i)
            step();
    } else if (options.quickMatch) {
        // A quick match without --steps runs to the match's end.
        uint64_t steps = 0;
        while (!GameSession::MatchOver()) {
            if (++steps > kHeadlessMatchLimit) {
                std::fprintf(stderr, "brawlbox: the match did not end\n");
                return 1;
            }
            step();
        }
    } else {
        uint64_t steps = 0;
        while (!Scenarios::AtStartScreen()) {
            if (++steps > kHeadlessStepLimit) {
                std::fprintf(stderr, "brawlbox: the start screen did not come up\n");
                return 1;
            }
            engine.StepHeadless();
            recording.AfterStep();
        }
        if (options.show) ScreenShow::Prepare(engine, *options.show);
    }
    recording.Finish();
    PrintStatus(engine);
    return 0;
}

int RunWindowed(bb::Engine& engine, const AppOptions& options, std::unique_ptr<replay::Writer> record) {
    std::unique_ptr<WindowedGame> game;
    try {
        game = std::make_unique<WindowedGame>(engine, options);
    } catch (const bb::WindowError& e) {
        std::fprintf(stderr, "brawlbox: cannot open a window (%s); --headless runs without one\n", e.what());
        return 1;
    }
    if (record) game->Record(std::move(record));
    const int code = game->Run();
    if (code == WindowedGame::kRunsInBrowser) {
        // The page runs the frames from now on: the game lives as long as the page.
        (void)game.release();
        return code;
    }
    game.reset();
    PrintStatus(engine);
    return code;
}

int Run(int argc, char** argv) {
    // Static: in the browser the game goes on reading its options after this returns.
    static const CommandLine::Result parsed = CommandLine::Parse(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "brawlbox: %s\n%s", parsed.error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    const AppOptions& options = parsed.options;
    if (options.help) {
        std::printf("%s", CommandLine::Usage().c_str());
        return 0;
    }
    const fs::path assets = options.assetsDir.value_or(DefaultAssets());
    if (!HasGameAssets(assets)) {
        std::fprintf(stderr, "brawlbox: no game assets in %s (no Brawlbox folder)\n", assets.string().c_str());
        return 2;
    }
    if (const std::string fault = UseAdSettings(options); !fault.empty()) {
        std::fprintf(stderr, "brawlbox: %s\n%s", fault.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (options.portraits) return PortraitTool::Run(assets, *options.portraits);
    if (options.replay) return ReplayRun::Main(options, assets);
    if (options.balance) {
        BalanceReport::Options balance;
        balance.assets = assets;
        balance.outDir = *options.balance;
        balance.seed = options.seed;
        balance.careers = static_cast<int>(options.careers.value_or(4));
        balance.maxMatches = static_cast<int>(options.maxMatches.value_or(500));
        balance.scene = SceneOptions{options.chinese};
        balance.jobs = BalanceJobs();
        balance.script = fs::path(BRAWLBOX_TOOLS_DIR) / "balance_report.py";
        balance.replayDir = options.replayDir.value_or(fs::path());
        return BalanceReport::Main(balance, std::cerr);
    }
    if (options.simulate) {
        // Simulated matches never touch the player's own progress unless asked to.
        SimulationOptions run;
        run.assets = assets;
        run.dataDir = options.dataDir.value_or(fs::path());
        run.seed = options.seed;
        run.scene = SceneOptions{options.chinese};
        if (options.botSkill) run.skill = *BotSkill::Named(*options.botSkill);
        run.replayDir = options.replayDir.value_or(fs::path());
        return options.career ? CareerSimulator::Main(run, *options.simulate, std::cout)
                              : Simulator::Main(run, *options.simulate, std::cout);
    }
    const fs::path dataDir = options.dataDir.value_or(bb::UserDataDir("brawlbox"));

    auto owned = std::make_unique<bb::Engine>(options.seed);
    bb::Engine& engine = *owned;
    // A folder that cannot be used leaves the progress in memory; the store says so in the log.
    // A prepared screen plays with the record; the player's own stays untouched unless asked.
    if (!options.show || options.dataDir) engine.prefs().Open(dataDir / GameBoot::kPreferencesFile, &engine.log());
    std::unique_ptr<replay::Writer> record;
    if (options.record) {
        // The save record as it is before the game reads it.
        const replay::Header header = InputRecorder::HeaderFor(engine, options.seed, options.chinese.value_or(true),
                                                               options.quickMatch, options.bot, !options.headless);
        try {
            record = std::make_unique<replay::Writer>(*options.record, header);
        } catch (const replay::ReplayError& e) {
            std::fprintf(stderr, "brawlbox: %s\n", e.what());
            return 2;
        }
    }
    // Headless runs never open a sound device.
    GameStart::Boot(engine, assets, options.chinese, options.headless || options.mute || options.screenshot.has_value(),
                    !options.headless);
    const int code = options.headless ? RunHeadless(engine, options, std::move(record))
                                      : RunWindowed(engine, options, std::move(record));
    // In the browser the engine outlives main, with the page.
    if (code == WindowedGame::kRunsInBrowser) (void)owned.release();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const int code = Run(argc, argv);
        if (code == WindowedGame::kRunsInBrowser) return 0; // SDL stays up for the page's frames
        SDL_Quit();
        return code;
    } catch (const TableError& e) {
        std::fprintf(stderr, "brawlbox: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brawlbox: error: %s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "brawlbox: unknown error\n");
        return 1;
    }
}
