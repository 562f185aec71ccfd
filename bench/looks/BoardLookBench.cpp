// The real game scene's board frame at 540x960 with 200 or 800 soldiers (half a camp, running, pushing and
// cheering figures with their accessories), towers, wall, dice, pads and the screens on top. Run
// without a display (SDL_VIDEODRIVER=offscreen) to measure Mesa's software rasteriser. Per frame,
// median and 99th percentile:
//   frame_*   wall time of one engine frame that renders (frame updates, poses, UI, draw) until
//             the picture is finished (glFinish)
//   render_*  wall time of Render() alone, until finished; submit_* until it returns
//   cpu_*     CPU time of the whole process over the engine frame, the rasteriser's threads included
//   main_cpu_* CPU time of the main thread alone over the engine frame (poses, UI, and on the
//             software rasteriser the vertex work and triangle set-up)
// With BRAWLBOX_LOOKS_SHOTS=DIR set, the last frame of each scene is also written to
// DIR/board-<soldiers>.png, to compare pictures before and after a change to the renderer.
// BRAWLBOX_LOOKS_FRAMES=N measures N frames a scene instead of 300 (see Frames()).
#include "../support/FrameStats.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/data/OnceData.h"
#include "game/match/GameManager.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"
#include "harness/Scenarios.h"
#include "support/HiddenWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using benchsupport::Percentile;
using benchsupport::ProcessCpuMs;
using benchsupport::ThreadCpuMs;

constexpr glm::ivec2 kSize(540, 960);

// A window that cannot be opened stops the benchmark with the reason.
bb::Window* SharedWindow() {
    std::string whyNot;
    bb::Window* window =
        testsupport::SharedHiddenWindow({.width = kSize.x, .height = kSize.y, .vsync = false}, &whyNot);
    if (!window) throw bb::WindowError(whyNot);
    return window;
}

// A match in its pairing pause, filled up to `soldiers` spread evenly over both halves (rows from
// the wall to the end zone, as many columns as the count needs); the pause keeps them standing
// where they were put while their figures run, push and cheer. A crowd of 800 stands closer than
// the soldiers' bodies allow, so there their colliders are off (the picture is what is measured).
void FillBoard(bb::Engine& engine, int soldiers) {
    OnceData::Instance()._SaveData.Level = 3;
    Scenarios::EnterPairing();
    engine.StepHeadless();
    GameManager& game = *GameManager::Instance;
    auto live = [] {
        return static_cast<int>(EnemyManager::Instance->MyEnemyList.size() +
                                EnemyManager::Instance->ThenEnemyList.size());
    };
    // A half is 9.4 wide and 7.7 deep where soldiers stand: square cells that fit the count.
    constexpr float kWide = 9.4f, kDeep = 7.7f;
    const float perHalf = std::max(1.0f, float(soldiers - live()) * 0.5f);
    const float cell = std::min(0.9f, std::sqrt(kWide * kDeep / perHalf));
    const int columns = std::max(1, int(kWide / cell));
    const int rows = std::max(1, int(kDeep / cell) + 1);
    for (int i = 0; live() < soldiers && i < 4 * soldiers; ++i) {
        const bool isMy = i % 2 == 0;
        const int k = i / 2;
        const float x = -0.5f * kWide + cell * (float(k % columns) + 0.5f);
        const float z = (isMy ? -1.0f : 1.0f) * (1.3f + cell * float(k / columns % rows));
        bb::GameObject* obj = engine.pool().Spawn(game.enemyPrefab, {x, 0, z}, glm::quat(1, 0, 0, 0));
        obj->GetComponent<Enemy>()->SetIsMy(isMy, k % 7 == 0, -1);
        // Packed closer than their bodies allow: without a collider nobody is shoved off the board.
        if (cell < 0.6f)
            if (auto* body = obj->GetComponent<bb::Collider>()) body->SetEnabled(false);
    }
    int n = 0;
    for (const auto* list : {&EnemyManager::Instance->MyEnemyList, &EnemyManager::Instance->ThenEnemyList})
        for (Enemy* soldier : *list)
            soldier->SetActionInt(n++ % 3 == 0 ? 2 : (n % 5 == 0 ? 4 : 1));
}

void BoardLookFrame(benchmark::State& state) {
    bb::Window* window = SharedWindow();
    auto engine = Scenarios::NewEngine(BRAWLBOX_ASSETS_DIR, {}, 1);
    bb::TweenSystem::Of(*engine);
    bb::PhysicsWorld::Get(*engine);
    auto& ui = engine->AddSystem<bb::UiSystem>(*engine, glm::vec2(kSize));
    auto& renderer = engine->AddSystem<bb::Renderer>(*engine, window->Context());
    ui.SetTextMeasurer(renderer.Measurer());
    renderer.SetUiSource([&ui](bb::UiDrawList& out, glm::ivec2) { ui.BuildDrawList(out); });
    renderer.SetRenderEachFrame(false);
    if (Scenarios::RunToStartScreen(*engine, {}, 2000) < 0) {
        state.SkipWithError("the start screen did not come up");
        return;
    }
    FillBoard(*engine, static_cast<int>(state.range(0)));
    // The pairing screen's "VS" panel and its veil cover the board for its first 2.5 s, then slide
    // away: stepped past undrawn, so every measured frame is the board itself.
    for (int i = 0; i < 240; ++i) {
        GameManager::Instance->isPause = true;
        engine->Advance(1.0 / 60.0);
    }
    renderer.SetRenderEachFrame(true);
    for (int i = 0; i < 20; ++i) { // uploads and glyphs out of the way
        GameManager::Instance->isPause = true;
        engine->Advance(1.0 / 60.0);
        renderer.Finish();
    }
    std::vector<double> frame, render, submit, cpu, mainCpu;
    using Clock = std::chrono::steady_clock;
    GameManager& game = *GameManager::Instance;
    for (auto _ : state) {
        // The pairing screen lets go of the pause after 3 s; kept on, the crowd stays as built.
        game.isPause = true;
        const double c0 = ProcessCpuMs(), m0 = ThreadCpuMs();
        const auto t0 = Clock::now();
        engine->Advance(1.0 / 60.0);
        renderer.Finish();
        const auto t1 = Clock::now();
        cpu.push_back(ProcessCpuMs() - c0);
        mainCpu.push_back(ThreadCpuMs() - m0);
        frame.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        const auto r0 = Clock::now();
        renderer.Render(kSize);
        const auto r1 = Clock::now();
        renderer.Finish();
        submit.push_back(std::chrono::duration<double, std::milli>(r1 - r0).count());
        render.push_back(std::chrono::duration<double, std::milli>(Clock::now() - r0).count());
    }
    if (const char* dir = std::getenv("BRAWLBOX_LOOKS_SHOTS")) {
        std::filesystem::create_directories(dir);
        renderer.ReadPixels().WritePng(std::filesystem::path(dir) /
                                       ("board-" + std::to_string(state.range(0)) + ".png"));
    }
    state.counters["frame_median_ms"] = Percentile(frame, 0.5);
    state.counters["frame_p99_ms"] = Percentile(frame, 0.99);
    state.counters["render_median_ms"] = Percentile(render, 0.5);
    state.counters["render_p99_ms"] = Percentile(render, 0.99);
    state.counters["submit_median_ms"] = Percentile(submit, 0.5);
    state.counters["cpu_median_ms"] = Percentile(cpu, 0.5);
    state.counters["cpu_p99_ms"] = Percentile(cpu, 0.99);
    state.counters["main_cpu_median_ms"] = Percentile(mainCpu, 0.5);
    state.counters["soldiers"] =
        double(EnemyManager::Instance->MyEnemyList.size() + EnemyManager::Instance->ThenEnemyList.size());
    state.counters["draws"] = renderer.LastStats().drawCalls;
    state.counters["triangles"] = double(renderer.LastStats().triangles);
}

// Frames measured per scene: 300, or BRAWLBOX_LOOKS_FRAMES (a few, to count instructions under
// callgrind, where two counts' difference over their frames' difference leaves out the set-up).
int Frames() {
    const char* frames = std::getenv("BRAWLBOX_LOOKS_FRAMES");
    return frames && std::atoi(frames) > 0 ? std::atoi(frames) : 300;
}

// The argument is the number of soldiers on the board (the armies and the crowd added to them).
BENCHMARK(BoardLookFrame)
    ->ArgName("soldiers")
    ->Arg(200)
    ->Arg(800)
    ->Arg(0)
    ->Iterations(Frames())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
