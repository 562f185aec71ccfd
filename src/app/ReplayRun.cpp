#include "app/ReplayRun.h"

#include "app/GameSession.h"
#include "app/GameStart.h"
#include "app/WindowedGame.h"
#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/Font.h"
#include "engine/render/FontMeasurer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/match/BotSkill.h"
#include "game/match/CenterWall.h"
#include "game/match/GameManager.h"
#include "game/replay/InputFeeder.h"
#include "game/replay/ReplayFile.h"
#include "game/services/AdSdkManager.h"
#include "harness/CareerSimulator.h"
#include "harness/Simulator.h"
#include "sdk/ads/AdSdkSettings.h"

#include <SDL.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

// A line for every match that ends during the replay.
class MatchLines {
public:
    void Observe(bb::Engine& engine) {
        const bool over = GameSession::MatchOver();
        if (over && !wasOver_) {
            const bool won = CenterWall::Instance && GameManager::Instance &&
                             CenterWall::Instance->transform().Position().z >= GameManager::Instance->MAP_HIGHT - 1;
            std::printf("match %d: %s at step %llu, hash %016llx\n", ++count_, won ? "won" : "lost",
                        static_cast<unsigned long long>(engine.FixedStepCount()),
                        static_cast<unsigned long long>(Simulator::StateHash(engine)));
            std::fflush(stdout);
        }
        wasOver_ = over;
    }

private:
    int count_ = 0;
    bool wasOver_ = false;
};

// The recorded drawable size, from the first step's size input; the default window otherwise.
glm::vec2 RecordedSize(const replay::Recording& recording) {
    for (const replay::Step& step : recording.steps)
        for (const replay::Input& input : step)
            if (const auto* s = std::get_if<replay::SizeInput>(&input)) return s->size;
    return glm::vec2(0.0f);
}

int Report(bb::Engine& engine, const replay::Recording& recording, const InputFeeder& feeder, bool stoppedEarly) {
    const uint64_t hash = Simulator::StateHash(engine);
    char line[200];
    std::snprintf(line, sizeof line, "replay: %llu steps, hash=%016llx",
                  static_cast<unsigned long long>(engine.FixedStepCount()), static_cast<unsigned long long>(hash));
    std::string out = line;
    int code = 0;
    if (stoppedEarly) {
        out += ", stopped before the recording's end";
    } else if (recording.endHash) {
        if (*recording.endHash == hash) {
            out += ", as recorded";
        } else {
            std::snprintf(line, sizeof line, ", but the recording ended in %016llx",
                          static_cast<unsigned long long>(*recording.endHash));
            out += line;
            code = 1;
        }
    } else {
        out += ", the recording was cut short here (no final hash to compare)";
    }
    if (const auto at = feeder.AdsDivergedAt()) {
        out += "; the ad answers differ from the recording's from step " + std::to_string(*at);
        code = 1;
    }
    std::printf("%s\n", out.c_str());
    return code;
}

// Draws a simulated match in a window at the speed it plays, from the simulator's after-step hook:
// the window and renderer join the simulator's engine when the match starts. Space pauses, the
// right arrow (or '.') runs one step while paused, 1 to 8 set the speed.
class MatchViewer {
public:
    // With a frame rate (--frame-rate) frames are drawn every 1/rate s of game time, as fast as they
    // draw, instead of at the speed the match plays.
    explicit MatchViewer(std::optional<double> frameRate) : frameRate_(frameRate) {}

    void AfterStep(bb::Engine& engine) {
        if (quit) return;
        if (!window_) Open(engine);
        if (frameRate_) {
            fixedClock_ += bb::Engine::kFixedStep;
            if (fixedClock_ + 1e-9 < 1.0 / *frameRate_) return;
            fixedClock_ = 0;
            bb::PointerInput nowhere;
            quit = !window_->PumpEvents(&nowhere);
            renderer_->Render();
            window_->Swap();
            return;
        }
        // One step's worth of the display's time per step, at the chosen speed; a pause holds here.
        owed_ += bb::Engine::kFixedStep / speed_;
        bool stepOnce = false;
        do {
            bb::PointerInput nowhere;
            if (!window_->PumpEvents(&nowhere)) {
                quit = true;
                return;
            }
            for (const int32_t key : window_->Pump().TakeKeys()) {
                if (key == SDLK_SPACE) paused_ = !paused_;
                if (key >= SDLK_1 && key <= SDLK_8) speed_ = static_cast<int>(key - SDLK_1) + 1;
                if (key == SDLK_RIGHT || key == SDLK_PERIOD) stepOnce = paused_;
            }
            if (stepOnce) break;
            const auto now = std::chrono::steady_clock::now();
            owed_ -= std::chrono::duration<double>(now - last_).count();
            last_ = now;
            renderer_->Render();
            window_->Swap();
            if (paused_ || owed_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(paused_ ? 16 : 2));
        } while (paused_ || owed_ > 0);
    }
    bool quit = false;

private:
    void Open(bb::Engine& engine) {
        bb::UiSystem* ui = engine.GetSystem<bb::UiSystem>();
        // The simulator's own screen size, so its widgets and the bot's finger stay where they were.
        bb::WindowOptions o;
        o.width = static_cast<int>(ui->ScreenSize().x);
        o.height = static_cast<int>(ui->ScreenSize().y);
        window_ = std::make_unique<bb::Window>(o);
        renderer_ = &engine.AddSystem<bb::Renderer>(engine, window_->Context());
        renderer_->SetRenderEachFrame(false);
        renderer_->SetUiSource([ui](bb::UiDrawList& out, glm::ivec2) { ui->BuildDrawList(out); });
        last_ = std::chrono::steady_clock::now();
    }
    std::optional<double> frameRate_;
    double fixedClock_ = 0;
    std::unique_ptr<bb::Window> window_;
    bb::Renderer* renderer_ = nullptr;
    std::chrono::steady_clock::time_point last_;
    double owed_ = 0;
    bool paused_ = false;
    int speed_ = 1;
};

// A simulated run's matches again, from the same seed and record: fast up to the recorded match,
// and that one drawn in a window unless headless. The simulator's bot is the only player, so the
// run is its own replay.
template <class Sim>
int PlaySimulated(const AppOptions& options, const std::filesystem::path& assets, const replay::Recording& recording) {
    const replay::Header& header = recording.header;
    typename Sim::Options sim;
    sim.assets = assets;
    sim.seed = header.seed;
    sim.scene = SceneOptions{header.chinese};
    sim.save = header.save;
    const std::optional<BotSkill> skill = BotSkill::Named(header.skill);
    if (!skill) {
        std::fprintf(stderr, "brawlbox: %s is damaged: it names no known player skill ('%s')\n",
                     options.replay->string().c_str(), header.skill.c_str());
        return 2;
    }
    sim.skill = *skill;
    MatchViewer viewer(options.frameRate);
    Sim* running = nullptr;
    if (!options.headless)
        sim.afterStep = [&](int match) {
            if (match == header.matches) viewer.AfterStep(running->engine());
        };
    Sim simulator(sim);
    running = &simulator;
    typename Sim::Match match;
    for (int i = 0; i < header.matches && !viewer.quit; ++i) {
        match = simulator.PlayMatch();
        std::printf("%s\n", match.Line().c_str());
        std::fflush(stdout);
    }
    if (viewer.quit) {
        std::printf("replay: stopped before the recording's end\n");
        return 0;
    }
    const bool same = recording.endHash && *recording.endHash == match.hash;
    std::printf("replay: match %d, hash=%016llx, %s\n", match.index, static_cast<unsigned long long>(match.hash),
                same ? "as recorded" : "but the recording ended otherwise");
    return same ? 0 : 1;
}

int ReplaySimulated(const AppOptions& options, const std::filesystem::path& assets,
                    const replay::Recording& recording) {
    if (options.screenshot) {
        std::fprintf(stderr, "brawlbox: a simulated match's replay is watched in a window or headless, not shot\n");
        return 2;
    }
    if (recording.header.matches < 1) {
        std::fprintf(stderr, "brawlbox: %s is damaged: it names no match\n", options.replay->string().c_str());
        return 2;
    }
    return recording.header.career ? PlaySimulated<CareerSimulator>(options, assets, recording)
                                   : PlaySimulated<Simulator>(options, assets, recording);
}

} // namespace

int ReplayRun::Main(const AppOptions& options, const std::filesystem::path& assets) {
    replay::Recording recording;
    try {
        recording = replay::Read(*options.replay);
        // The game reads its ad settings from the variable: give it the recorded ones, and nothing
        // from this machine's environment.
        bb::sdk::AdSdkSettings recorded;
        recorded.ApplyJson(recording.header.ads);
        AdSdkManager::UseSettings(recorded);
    } catch (const replay::ReplayError& e) {
        std::fprintf(stderr, "brawlbox: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brawlbox: %s is damaged: its ad settings do not read (%s)\n",
                     options.replay->string().c_str(), e.what());
        return 2;
    }
    const replay::Header& header = recording.header;
    if (header.driver == "simulate") return ReplaySimulated(options, assets, recording);
    AppOptions session = options;
    session.quickMatch = header.quickMatch;
    session.bot = header.bot;
    session.show.reset();
    session.chinese = header.chinese;

    bb::Engine engine(header.seed);
    // A copy of the recorded record, in memory only: the store is never opened on a file.
    for (const auto& [key, value] : header.save)
        engine.prefs().SetString(key, value);
    const bool windowed = !options.headless;
    GameStart::Boot(engine, assets, header.chinese, options.headless || options.mute || options.screenshot.has_value(),
                    windowed);
    MatchLines matches;
    const glm::vec2 size = RecordedSize(recording);

    if (windowed) {
        std::unique_ptr<WindowedGame> game;
        try {
            game = std::make_unique<WindowedGame>(
                engine, session, size.x > 0 ? std::optional<glm::ivec2>(glm::ivec2(glm::round(size))) : std::nullopt);
        } catch (const bb::WindowError& e) {
            std::fprintf(stderr, "brawlbox: cannot open a window (%s); --headless replays without one\n", e.what());
            return 1;
        }
        game->Replay(recording);
        const int code = game->Run();
        if (code != 0) return code;
        const bool early = !game->Feeder()->Done();
        return Report(engine, recording, *game->Feeder(), early);
    }

    // Headless, as the recorded game's pieces were: the UI listening to the pointer and text
    // channels, at the recorded screen size, laying texts out with the font's metrics if a window did.
    bb::PointerInput pointer;
    bb::TextInput text;
    auto* ui = engine.GetSystem<bb::UiSystem>();
    if (!ui) ui = &engine.AddSystem<bb::UiSystem>(engine);
    if (header.fontMetrics) {
        const auto file = engine.resources().Resolve("Brawlbox/Font/wqy-microhei", {".ttc", ".ttf"});
        if (!file.empty()) ui->SetTextMeasurer(std::make_shared<bb::FontMeasurer>(bb::Font::Load(file, 0)));
    }
    ui->Connect(pointer, &text);
    GameSession game(engine, session, &pointer);
    InputFeeder feeder(engine, recording, pointer, text, [ui](glm::vec2 s) { ui->SetScreenSize(s); });
    uint64_t steps = 0;
    while (!feeder.Done() && (!options.steps || steps < *options.steps)) {
        feeder.BeforeStep();
        engine.StepHeadless();
        game.AfterStep();
        feeder.AfterStep();
        matches.Observe(engine);
        ++steps;
    }
    const int code = Report(engine, recording, feeder, !feeder.Done());
    ui->Disconnect();
    return code;
}
