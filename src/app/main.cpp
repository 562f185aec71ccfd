#define SDL_MAIN_HANDLED
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/PortraitTool.h"
#include "app/WindowedGame.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/platform/Vibrator.h"
#include "engine/platform/Window.h"
#include "game/data/OnceData.h"
#include "game/data/TableError.h"
#include "game/match/BotSkill.h"
#include "game/scenes/BalanceReport.h"
#include "game/scenes/CareerSimulator.h"
#include "game/scenes/GameBoot.h"
#include "game/scenes/Scenarios.h"
#include "game/scenes/ScreenShow.h"
#include "game/scenes/Simulator.h"
#include "game/screens/UIManager.h"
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
    if (char* base = SDL_GetBasePath()) {
        const fs::path beside = fs::path(base) / "assets";
        SDL_free(base);
        return beside;
    }
    return "assets";
}

fs::path DefaultDataDir() {
    if (char* pref = SDL_GetPrefPath("", "brawlbox")) {
        const fs::path dir = pref;
        SDL_free(pref);
        return dir;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "brawlbox";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/brawlbox";
    return "brawlbox-data";
}

// One line on stdout that tests and scripts can read.
void PrintStatus(bb::Engine& engine) {
    std::printf("%s\n", GameSession::StatusLine(engine).c_str());
}

// Flags that make no sense together; empty when the line is coherent.
std::string WindowFlagsFault(const AppOptions& options) {
    if (options.screenshot && options.headless) return "--screenshot draws the game: leave out --headless";
    if (options.at && !options.screenshot) return "--at goes with --screenshot FILE";
    if (options.window && options.headless) return "--window sizes the window: leave out --headless";
    if (options.simulate && (options.quickMatch || options.bot || options.screenshot))
        return "--simulate plays its own matches: no --quick-match, --bot or --screenshot";
    if (options.portraits && (options.headless || options.screenshot || options.simulate))
        return "--portraits is a run of its own";
    if (options.botSkill && !BotSkill::Named(*options.botSkill))
        return "--bot-skill is novice, casual or expert, not '" + *options.botSkill + "'";
    if (options.balance && (options.simulate || options.bot || options.screenshot || options.quickMatch))
        return "--balance plays its own careers: no --simulate, --bot, --quick-match or --screenshot";
    if ((options.careers || options.maxMatches) && !options.balance)
        return "--careers and --max-matches go with --balance DIR";
    if (options.balance && !options.headless) return "--balance runs only with --headless";
    return std::string();
}

// Careers side by side: one per core, or BRAWLBOX_JOBS of them on a shared machine.
int BalanceJobs() {
    if (const char* jobs = std::getenv("BRAWLBOX_JOBS"))
        if (const auto n = CommandLine::ParseCount(jobs); n && *n > 0) return static_cast<int>(*n);
    return std::max(1u, std::thread::hardware_concurrency());
}

int RunHeadless(bb::Engine& engine, const AppOptions& options) {
    GameSession session(engine, options, nullptr);
    if (options.steps) {
        for (uint64_t i = 0; i < *options.steps; ++i) {
            engine.StepHeadless();
            session.AfterStep();
        }
    } else if (options.quickMatch) {
        // A quick match without --steps runs to the match's end.
        uint64_t steps = 0;
        while (!GameSession::MatchOver()) {
            if (++steps > kHeadlessMatchLimit) {
                std::fprintf(stderr, "brawlbox: the match did not end\n");
                return 1;
            }
            engine.StepHeadless();
            session.AfterStep();
        }
    } else {
        uint64_t steps = 0;
        while (!Scenarios::AtStartScreen()) {
            if (++steps > kHeadlessStepLimit) {
                std::fprintf(stderr, "brawlbox: the start screen did not come up\n");
                return 1;
            }
            engine.StepHeadless();
        }
        if (options.show) ScreenShow::Prepare(engine, *options.show);
    }
    PrintStatus(engine);
    return 0;
}

int RunWindowed(bb::Engine& engine, const AppOptions& options) {
    std::unique_ptr<WindowedGame> game;
    try {
        game = std::make_unique<WindowedGame>(engine, options);
    } catch (const bb::WindowError& e) {
        std::fprintf(stderr, "brawlbox: cannot open a window (%s); --headless runs without one\n", e.what());
        return 1;
    }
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
    if (!options.headless && !options.screenshot) {
        // In a window a person closes videos with the overlay's close button; the stand-in must not
        // also close them by itself. Settings from the variable or --ads still win.
        const char* env = std::getenv("BRAWLBOX_ADS");
        const std::string base = std::string("close_early_rate=0") + (env && *env ? std::string(",") + env : "");
        ::setenv("BRAWLBOX_ADS", base.c_str(), 1);
    }
    if (options.ads) {
        // Through the variable, so every engine of this run (the simulator makes its own) sees it;
        // the flag's settings come last and win key by key.
        std::string flags = std::getenv("BRAWLBOX_ADS") ? std::getenv("BRAWLBOX_ADS") : "";
        flags += (flags.empty() ? "" : ",") + *options.ads;
        try {
            bb::sdk::AdSdkSettings::FromEnvironment().Apply(*options.ads);
        } catch (const std::invalid_argument& e) {
            std::fprintf(stderr, "brawlbox: --ads: %s\n%s", e.what(), CommandLine::Usage().c_str());
            return 2;
        }
        ::setenv("BRAWLBOX_ADS", flags.c_str(), 1);
    }
    if (options.show && !ScreenShow::Known(*options.show)) {
        std::fprintf(stderr,
                     "brawlbox: --show takes start, pairing, match, win, loss, shop, settings or about, not '%s'\n%s",
                     options.show->c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (const std::string fault = WindowFlagsFault(options); !fault.empty()) {
        std::fprintf(stderr, "brawlbox: %s\n%s", fault.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (options.portraits) return PortraitTool::Run(assets, *options.portraits);
    if (options.career && !options.simulate) {
        std::fprintf(stderr, "brawlbox: --career goes with --simulate N\n%s", CommandLine::Usage().c_str());
        return 2;
    }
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
        return BalanceReport::Main(balance, std::cerr);
    }
    if (options.simulate) {
        if (!options.headless) {
            std::fprintf(stderr, "brawlbox: --simulate runs only with --headless\n%s", CommandLine::Usage().c_str());
            return 2;
        }
        if (options.career) {
            CareerSimulator::Options career;
            career.assets = assets;
            career.dataDir = options.dataDir.value_or(fs::path());
            career.seed = options.seed;
            career.scene = SceneOptions{options.chinese};
            if (options.botSkill) career.skill = *BotSkill::Named(*options.botSkill);
            return CareerSimulator::Main(career, *options.simulate, std::cout);
        }
        Simulator::Options sim;
        sim.assets = assets;
        // Simulated matches never touch the player's own progress unless asked to.
        sim.dataDir = options.dataDir.value_or(fs::path());
        sim.seed = options.seed;
        sim.scene = SceneOptions{options.chinese};
        if (options.botSkill) sim.skill = *BotSkill::Named(*options.botSkill);
        return Simulator::Main(sim, *options.simulate, std::cout);
    }
    const fs::path dataDir = options.dataDir.value_or(DefaultDataDir());

    auto owned = std::make_unique<bb::Engine>(options.seed);
    bb::Engine& engine = *owned;
    engine.resources().SetRoot(assets);
    // A folder that cannot be used leaves the progress in memory; the store says so in the log.
    // A prepared screen plays with the record; the player's own stays untouched unless asked.
    if (!options.show || options.dataDir) engine.prefs().Open(dataDir / GameBoot::kPreferencesFile, &engine.log());
    GameBoot::Start(engine, SceneOptions{options.chinese});
    // After the table check, so a broken table stays a one-line stop. Headless runs never open a
    // sound device; without one the game runs silent all the same.
    bb::AudioSystem::Install(engine, {.mute = options.headless || options.mute || options.screenshot.has_value()});
    if (!options.headless) bb::InstallPlatformVibrator(engine);
    const int code = options.headless ? RunHeadless(engine, options) : RunWindowed(engine, options);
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
