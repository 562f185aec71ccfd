// Start-up to the first drawn frame, the way a player meets it: a fresh process (its libraries
// loaded, the GL stack brought up) boots the game, opens its window and draws one frame. Each
// iteration starts this program anew as a child that does just that and says so on a pipe; the time
// is from the fork to that word. Tearing down is left out: the child leaves at once. The child also
// tells the processor time it used by then (all its threads, and its main thread alone), which a
// busy machine disturbs less than the wall clock.
#include "app/GameStart.h"
#include "app/WindowedGame.h"
#include "engine/core/Engine.h"
#include "game/scenes/GameBoot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kChildFlag = "--first-frame-child";

double Ms(const timeval& t) {
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

// The child: the windowed game's own start (as main runs it, muted), one frame, then a word.
int RunChild(int fd, const char* dataDir) {
    bb::Engine engine(1);
    engine.log().SetMinLevel(bb::LogLevel::Warning);
    engine.prefs().Open(std::filesystem::path(dataDir) / GameBoot::kPreferencesFile, &engine.log());
    GameStart::Boot(engine, BRAWLBOX_ASSETS_DIR, std::nullopt, true, true);
    AppOptions options;
    options.mute = true;
    options.steps = 0; // the first frame is drawn and shown, then Run returns
    WindowedGame game(engine, options);
    game.Run();
    rusage all{}, main{};
    ::getrusage(RUSAGE_SELF, &all);
    ::getrusage(RUSAGE_THREAD, &main);
    const std::string word = std::to_string(Ms(all.ru_utime) + Ms(all.ru_stime)) + " " +
                             std::to_string(Ms(main.ru_utime) + Ms(main.ru_stime)) + "\n";
    const bool said = ::write(fd, word.data(), word.size()) == static_cast<ssize_t>(word.size());
    ::_exit(said ? 0 : 1);
}

std::string TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bbstartXXXXXX").string();
    return ::mkdtemp(pattern.data());
}

struct Start {
    double wallMs = -1, cpuMs = 0, mainCpuMs = 0; // wall < 0: the child failed
};

Start OneStart(const std::string& dataDir) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execl("/proc/self/exe", "bench_start", kChildFlag, fd.c_str(), dataDir.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    char word[64] = {};
    const ssize_t got = ::read(fds[0], word, sizeof word - 1);
    const auto drawn = std::chrono::steady_clock::now();
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Start s;
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return s;
    if (std::sscanf(word, "%lf %lf", &s.cpuMs, &s.mainCpuMs) != 2) return s;
    s.wallMs = std::chrono::duration<double, std::milli>(drawn - started).count();
    return s;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    // The player's own folders stay untouched: a fresh HOME and data folder for the children.
    const std::string home = TempDir(), data = TempDir();
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<double> wall, cpu, mainCpu;
    for (auto _ : state) {
        const Start s = OneStart(data);
        if (s.wallMs < 0) {
            state.SkipWithError("the child did not draw its first frame");
            break;
        }
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
        mainCpu.push_back(s.mainCpuMs);
        state.SetIterationTime(s.wallMs / 1000.0);
    }
    std::filesystem::remove_all(home);
    std::filesystem::remove_all(data);
    if (wall.empty()) return;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["median_ms"] = median(wall);
    state.counters["min_ms"] = *std::min_element(wall.begin(), wall.end());
    state.counters["cpu_ms"] = median(cpu);
    state.counters["main_cpu_ms"] = median(mainCpu);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) return RunChild(std::atoi(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
