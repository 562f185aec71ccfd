#include "app/WindowedGame.h"

#include "app/PageHooks.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <tuple>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// A stall (a dragged window, a debugger) runs at most this many fixed steps at once.
constexpr int kMaxStepsPerFrame = 8;

// The page's message over the canvas when a frame fails, instead of a canvas that stops.
void ShowFailure(const std::string& message) {
#ifdef __EMSCRIPTEN__
    EM_ASM(
        {
            if (Module.brawlboxFailed) Module.brawlboxFailed(UTF8ToString($0));
        },
        message.c_str());
#else
    (void)message;
#endif
}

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
    PageHooks::Attach(engine_, *ui_);
}

WindowedGame::~WindowedGame() {
    PageHooks::Detach();
    if (ui_) ui_->Disconnect();
}

int WindowedGame::Run() {
    return options_.screenshot ? RunScreenshot() : RunInteractive();
}

int WindowedGame::RunInteractive() {
    // One picture per display frame, of what the last step left; the steps' own frames draw nothing.
    renderer_->SetRenderEachFrame(false);
    last_ = std::chrono::steady_clock::now();
    // A fixed frame rate runs flat out.
    const bool ended = bb::FrameLoop::Run([this] { return Frame(); },
                                          [](const std::string& message) {
                                              std::fprintf(stderr, "brawlbox: error: %s\n", message.c_str());
                                              ShowFailure(message);
                                          },
                                          !options_.frameRate);
    return ended ? 0 : kRunsInBrowser;
}

bool WindowedGame::Frame() {
    if (!window_->PumpEvents(&pointer_, &text_) && bb::FrameLoop::CanEnd()) return false;
    ui_->SetScreenSize(glm::vec2(window_->DrawableSize()));
    const auto now = std::chrono::steady_clock::now();
    const double elapsed =
        options_.frameRate ? 1.0 / *options_.frameRate : std::chrono::duration<double>(now - last_).count();
    last_ = now;
    int maxSteps = kMaxStepsPerFrame;
    if (options_.steps) maxSteps = static_cast<int>(std::min<uint64_t>(kMaxStepsPerFrame, *options_.steps - steps_));
    steps_ += static_cast<uint64_t>(engine_.Advance(elapsed, maxSteps, [this] { session_.AfterStep(); }));
    renderer_->Render();
    window_->Swap();
    return !(options_.steps && steps_ >= *options_.steps);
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
