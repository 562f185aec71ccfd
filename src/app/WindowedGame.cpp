#include "app/WindowedGame.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <tuple>

namespace {

// A stall (a dragged window, a debugger) runs at most this many fixed steps at once.
constexpr int kMaxStepsPerFrame = 8;
constexpr std::chrono::microseconds kFrameInterval(16667);

bb::WindowOptions WindowFor(const AppOptions& options) {
    bb::WindowOptions o;
    o.hidden = options.screenshot.has_value();
    if (options.window) std::tie(o.width, o.height) = *options.window;
    // A screenshot is drawn once; waiting for a display refresh would only slow it.
    o.vsync = !o.hidden;
    return o;
}

} // namespace

WindowedGame::WindowedGame(bb::Engine& engine, const AppOptions& options)
    : engine_(engine), options_(options), session_(engine, options, &pointer_) {
    window_ = std::make_unique<bb::Window>(WindowFor(options));
    bb::TweenSystem::Of(engine_);
    bb::PhysicsWorld::Get(engine_);
    // The scene's screens find this one and add no second.
    ui_ = engine_.GetSystem<bb::UiSystem>();
    if (!ui_) ui_ = &engine_.AddSystem<bb::UiSystem>(engine_, glm::vec2(window_->DrawableSize()));
    ui_->SetScreenSize(glm::vec2(window_->DrawableSize()));
    renderer_ = &engine_.AddSystem<bb::Renderer>(engine_, window_->Context());
    ui_->SetTextMeasurer(renderer_->Measurer());
    bb::UiSystem* ui = ui_;
    renderer_->SetUiSource([ui](bb::UiDrawList& out, glm::ivec2) { ui->BuildDrawList(out); });
    ui_->Connect(pointer_, &text_);
}

WindowedGame::~WindowedGame() {
    if (ui_) ui_->Disconnect();
}

int WindowedGame::Run() {
    return options_.screenshot ? RunScreenshot() : RunInteractive();
}

int WindowedGame::RunInteractive() {
    using Clock = std::chrono::steady_clock;
    // One picture per display frame, of what the last step left; the steps' own frames draw nothing.
    renderer_->SetRenderEachFrame(false);
    Clock::time_point last = Clock::now();
    uint64_t steps = 0;
    while (window_->PumpEvents(&pointer_, &text_)) {
        ui_->SetScreenSize(glm::vec2(window_->DrawableSize()));
        const Clock::time_point now = Clock::now();
        const double elapsed =
            options_.frameRate ? 1.0 / *options_.frameRate : std::chrono::duration<double>(now - last).count();
        last = now;
        int maxSteps = kMaxStepsPerFrame;
        if (options_.steps) maxSteps = static_cast<int>(std::min<uint64_t>(kMaxStepsPerFrame, *options_.steps - steps));
        steps += static_cast<uint64_t>(engine_.Advance(elapsed, maxSteps, [this] { session_.AfterStep(); }));
        renderer_->Render();
        window_->Swap();
        if (options_.steps && steps >= *options_.steps) break;
        // Where the swap does not wait for the display (no vsync, offscreen), a frame every 1/60 s
        // is plenty; drawing more only burns the processor. A fixed frame rate runs flat out.
        const auto spent = Clock::now() - now;
        if (!options_.frameRate && spent < kFrameInterval) std::this_thread::sleep_for(kFrameInterval - spent);
    }
    return 0;
}

int WindowedGame::RunScreenshot() {
    renderer_->SetRenderEachFrame(false);
    ui_->SetScreenSize(glm::vec2(window_->DrawableSize()));
    // Game time advances 0.02 s a step; the frame shown is the first at or after the asked time.
    const double at = options_.at.value_or(0.0);
    do {
        engine_.StepHeadless();
        session_.AfterStep();
    } while (engine_.Time() + 1e-9 < at);
    renderer_->Render();
    const bb::PixelImage image = renderer_->ReadPixels();
    if (image.Empty() || !image.WritePng(*options_.screenshot)) {
        std::fprintf(stderr, "brawlbox: cannot write the screenshot to %s\n", options_.screenshot->string().c_str());
        return 1;
    }
    return 0;
}
