#include "../support/FrameStats.h"
#include "render/SoldierField.h"
#include "support/HiddenWindow.h"

#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

// A board frame at 540x960 with 200 soldiers. Run without a display (SDL_VIDEODRIVER=offscreen)
// to measure Mesa's software rasteriser. Reported per frame, median and 99th percentile:
//   frame_*   wall time from the start of Render() to the frame being finished (glFinish)
//   submit_*  time in Render() on the calling thread (walking, sorting, batching, GL calls)
//   cpu_*     CPU time of the whole process over the frame, the rasteriser's threads included
namespace {

using benchsupport::Percentile;
using benchsupport::ProcessCpuMs;

// A window that cannot be opened stops the benchmark with the reason.
bb::Window* SharedWindow() {
    std::string whyNot;
    bb::Window* window = testsupport::SharedHiddenWindow({.vsync = false}, &whyNot);
    if (!window) throw bb::WindowError(whyNot);
    return window;
}

void BoardFrame(benchmark::State& state) {
    const auto figure =
        state.range(0) ? rendertest::SoldierField::Figure::Parts : rendertest::SoldierField::Figure::Capsule;
    const auto shadows = static_cast<bb::Light::Shadows>(state.range(1));
    bb::Window* window = SharedWindow();
    bb::Engine engine(1);
    engine.resources().SetRoot(BRAWLBOX_ASSETS_DIR);
    bb::Renderer renderer(engine, window->Context());
    renderer.SetRenderEachFrame(false);
    rendertest::SoldierField field(engine, 200, figure, shadows);
    const glm::ivec2 size(540, 960);
    double t = 0;
    for (int i = 0; i < 10; ++i) { // uploads and glyphs out of the way
        renderer.Render(size);
        renderer.Finish();
    }
    std::vector<double> frame, submit, cpu;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        field.Animate(t += 0.02);
        const double c0 = ProcessCpuMs();
        const auto t0 = Clock::now();
        renderer.Render(size);
        const auto t1 = Clock::now();
        renderer.Finish();
        const auto t2 = Clock::now();
        cpu.push_back(ProcessCpuMs() - c0);
        submit.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        frame.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    }
    state.counters["frame_median_ms"] = Percentile(frame, 0.5);
    state.counters["frame_p99_ms"] = Percentile(frame, 0.99);
    state.counters["submit_median_ms"] = Percentile(submit, 0.5);
    state.counters["submit_p99_ms"] = Percentile(submit, 0.99);
    state.counters["cpu_median_ms"] = Percentile(cpu, 0.5);
    state.counters["cpu_p99_ms"] = Percentile(cpu, 0.99);
    state.counters["draws"] = renderer.LastStats().drawCalls;
    state.counters["instances"] = renderer.LastStats().instances;
    state.counters["triangles"] = double(renderer.LastStats().triangles);
}

// figure: 0 one capsule per soldier, 1 six parts (body, head, arms, legs) per soldier.
// shadows: 0 none, 1 shadow map, 2 blob shadows.
BENCHMARK(BoardFrame)
    ->ArgNames({"parts", "shadows"})
    ->Args({0, 2})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 0})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
