#include "app/ReplayRun.h"

#include "app/GameSession.h"
#include "app/GameStart.h"
#include "app/WindowedGame.h"
#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/Font.h"
#include "engine/render/FontMeasurer.h"
#include "engine/ui/UiSystem.h"
#include "game/match/CenterWall.h"
#include "game/match/GameManager.h"
#include "game/replay/InputFeeder.h"
#include "game/replay/ReplayFile.h"
#include "harness/Simulator.h"
#include "sdk/ads/AdSdkSettings.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The recorded ad settings as the flags every engine of this process reads.
std::string AdFlags(const std::string& json) {
    const nlohmann::json doc = nlohmann::json::parse(json);
    std::string flags;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!flags.empty()) flags += ',';
        flags += it.key() + "=" + (it->is_string() ? it->get<std::string>() : it->dump());
    }
    return flags;
}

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

} // namespace

int ReplayRun::Main(const AppOptions& options, const std::filesystem::path& assets) {
    replay::Recording recording;
    try {
        recording = replay::Read(*options.replay);
        // The game reads its ad settings from the variable: give it the recorded ones, and nothing
        // from this machine's environment.
        bb::sdk::AdSdkSettings check;
        check.ApplyJson(recording.header.ads);
        ::unsetenv("BRAWLBOX_ADS_SETTINGS");
        ::setenv("BRAWLBOX_ADS", AdFlags(recording.header.ads).c_str(), 1);
    } catch (const replay::ReplayError& e) {
        std::fprintf(stderr, "brawlbox: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brawlbox: %s is damaged: its ad settings do not read (%s)\n",
                     options.replay->string().c_str(), e.what());
        return 2;
    }
    const replay::Header& header = recording.header;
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
