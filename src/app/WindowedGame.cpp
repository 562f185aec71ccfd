#include "app/WindowedGame.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <tuple>

namespace {

// A stall (a dragged window, a debugger) runs at most this many fixed steps at once.
constexpr int kMaxStepsPerFrame = 8;
constexpr std::chrono::microseconds kFrameInterval(16667);
constexpr int kMaxReplaySpeed = 8;

bb::WindowOptions WindowFor(const AppOptions& options, std::optional<glm::ivec2> size) {
    bb::WindowOptions o;
    if (options.window) std::tie(o.width, o.height) = *options.window;
    if (size) std::tie(o.width, o.height) = std::tie(size->x, size->y);
    o.hidden = options.screenshot.has_value();
    // A screenshot is drawn once; waiting for a display refresh would only slow it.
    o.vsync = !o.hidden;
    return o;
}

} // namespace

WindowedGame::WindowedGame(bb::Engine& engine, const AppOptions& options, std::optional<glm::ivec2> windowSize)
    : engine_(engine), options_(options), session_(engine, options, &pointer_) {
    window_ = std::make_unique<bb::Window>(WindowFor(options, windowSize));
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
    recorder_.reset();
    if (ui_) ui_->Disconnect();
}

void WindowedGame::Record(std::unique_ptr<replay::Writer> writer) {
    recorder_ = std::make_unique<InputRecorder>(engine_, std::move(writer), pointer_, &text_);
}

void WindowedGame::Replay(const replay::Recording& recording) {
    bb::UiSystem* ui = ui_;
    feeder_ = std::make_unique<InputFeeder>(engine_, recording, pointer_, text_,
                                            [ui](glm::vec2 size) { ui->SetScreenSize(size); });
}

int WindowedGame::Run() {
    const int code = options_.screenshot ? RunScreenshot() : RunInteractive();
    if (recorder_) recorder_->Finish();
    return code;
}

void WindowedGame::AfterStep() {
    session_.AfterStep();
    if (recorder_) recorder_->AfterStep();
    if (feeder_) feeder_->AfterStep();
}

void WindowedGame::ReplayKeys(bool& paused, bool& stepOnce, int& speed) {
    for (const int32_t key : window_->Pump().TakeKeys()) {
        if (key == SDLK_SPACE) paused = !paused;
        if (key == SDLK_RIGHT || key == SDLK_PERIOD) stepOnce = true;
        if (key >= SDLK_1 && key < SDLK_1 + kMaxReplaySpeed) speed = static_cast<int>(key - SDLK_1) + 1;
    }
}

int WindowedGame::RunInteractive() {
    using Clock = std::chrono::steady_clock;
    // One picture per display frame, of what the last step left; the steps' own frames draw nothing.
    renderer_->SetRenderEachFrame(false);
    Clock::time_point last = Clock::now();
    uint64_t steps = 0, frames = 0;
    bool paused = false, stepOnce = false;
    int speed = 1;
    if (feeder_) feeder_->BeforeStep();
    while (true) {
        if (beforeFrame) beforeFrame(frames);
        const bool open =
            feeder_ ? window_->PumpEvents(&idlePointer_, &idleText_) : window_->PumpEvents(&pointer_, &text_);
        if (!open) break;
        ++frames;
        if (!feeder_) ui_->SetScreenSize(glm::vec2(window_->DrawableSize()));
        if (recorder_) recorder_->NoteScreenSize(ui_->ScreenSize());
        if (feeder_) ReplayKeys(paused, stepOnce, speed);
        const Clock::time_point now = Clock::now();
        double elapsed =
            options_.frameRate ? 1.0 / *options_.frameRate : std::chrono::duration<double>(now - last).count();
        last = now;
        int maxSteps = kMaxStepsPerFrame * speed;
        if (options_.steps) maxSteps = static_cast<int>(std::min<uint64_t>(maxSteps, *options_.steps - steps));
        if (feeder_) {
            maxSteps = static_cast<int>(std::min<uint64_t>(maxSteps, feeder_->StepsLeft()));
            elapsed = paused ? (stepOnce ? bb::Engine::kFixedStep : 0.0) : elapsed * speed;
            if (paused) maxSteps = std::min(maxSteps, 1);
            stepOnce = false;
        }
        steps += static_cast<uint64_t>(engine_.Advance(elapsed, maxSteps, [this] {
            AfterStep();
            if (feeder_) feeder_->BeforeStep();
        }));
        renderer_->Render();
        window_->Swap();
        if (options_.steps && steps >= *options_.steps) break;
        if (feeder_ && feeder_->Done()) break;
        // Where the swap does not wait for the display (no vsync, offscreen), a frame every 1/60 s
        // is plenty; drawing more only burns the processor. A fixed frame rate runs flat out.
        const auto spent = Clock::now() - now;
        if (!options_.frameRate && spent < kFrameInterval) std::this_thread::sleep_for(kFrameInterval - spent);
    }
    return 0;
}

int WindowedGame::RunScreenshot() {
    renderer_->SetRenderEachFrame(false);
    if (!feeder_) ui_->SetScreenSize(glm::vec2(window_->DrawableSize()));
    if (recorder_) recorder_->NoteScreenSize(ui_->ScreenSize());
    // Game time advances 0.02 s a step; the frame shown is the first at or after the asked time (a
    // replay that ends before it shows its last).
    const double at = options_.at.value_or(0.0);
    do {
        if (feeder_ && feeder_->Done()) break;
        if (feeder_) feeder_->BeforeStep();
        engine_.StepHeadless();
        AfterStep();
    } while (engine_.Time() + 1e-9 < at);
    renderer_->Render();
    const bb::PixelImage image = renderer_->ReadPixels();
    if (image.Empty() || !image.WritePng(*options_.screenshot)) {
        std::fprintf(stderr, "brawlbox: cannot write the screenshot to %s\n", options_.screenshot->string().c_str());
        return 1;
    }
    return 0;
}
