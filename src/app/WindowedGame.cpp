#include "app/WindowedGame.h"

#include "app/PageHooks.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>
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
constexpr int kMaxReplaySpeed = 8;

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

bb::WindowOptions WindowFor(const AppOptions& options, std::optional<glm::ivec2> size) {
    bb::WindowOptions o;
    o.hidden = options.screenshot.has_value();
    if (options.window) std::tie(o.width, o.height) = *options.window;
    if (size) std::tie(o.width, o.height) = std::tie(size->x, size->y);
    // A screenshot is drawn once; waiting for a display refresh would only slow it.
    o.vsync = !o.hidden;
    return o;
}

// The window and its GL stack take tens of milliseconds to come up, on this thread; meanwhile
// other cores decode the pictures the screen now up shows, so its first frame does not wait for them.
void PrefetchShownPictures(bb::Engine& engine) {
    bb::Resources& resources = engine.resources();
    bb::Texture::RegisterLoader(resources);
    for (const bb::Image* image : engine.FindComponents<bb::Image>())
        if (image->GetSprite() && !image->GetSprite()->texture.empty())
            resources.Prefetch<bb::Texture>(image->GetSprite()->texture);
    for (const bb::RawImage* image : engine.FindComponents<bb::RawImage>())
        if (image->Texture() && !image->Texture()->texture.empty())
            resources.Prefetch<bb::Texture>(image->Texture()->texture);
}

} // namespace

WindowedGame::WindowedGame(bb::Engine& engine, const AppOptions& options, std::optional<glm::ivec2> windowSize)
    : engine_(engine), options_(options), session_(engine, options, &pointer_) {
    PrefetchShownPictures(engine_);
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
    PageHooks::Attach(engine_, *ui_);
}

WindowedGame::~WindowedGame() {
    recorder_.reset();
    PageHooks::Detach();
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
    if (recorder_ && code != kRunsInBrowser) recorder_->Finish();
    return code;
}

void WindowedGame::AfterStep() {
    session_.AfterStep();
    if (recorder_) recorder_->AfterStep();
    if (feeder_) {
        feeder_->AfterStep();
        // The next step's inputs, which reached the game before it when recorded.
        feeder_->BeforeStep();
    }
}

void WindowedGame::ReplayKeys() {
    for (const int32_t key : window_->Pump().TakeKeys()) {
        if (key == SDLK_SPACE) paused_ = !paused_;
        if (key == SDLK_RIGHT || key == SDLK_PERIOD) stepOnce_ = true;
        if (key >= SDLK_1 && key < SDLK_1 + kMaxReplaySpeed) speed_ = static_cast<int>(key - SDLK_1) + 1;
    }
}

int WindowedGame::RunInteractive() {
    // One picture per display frame, of what the last step left; the steps' own frames draw nothing.
    renderer_->SetRenderEachFrame(false);
    last_ = std::chrono::steady_clock::now();
    if (feeder_) feeder_->BeforeStep();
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
    if (beforeFrame) beforeFrame(frames_);
    ++frames_;
    const bool open = feeder_ ? window_->PumpEvents(&idlePointer_, &idleText_) : window_->PumpEvents(&pointer_, &text_);
    if (!open && bb::FrameLoop::CanEnd()) return false;
    // A replay's screen size is the recorded one.
    if (!feeder_) ui_->SetScreenSize(glm::vec2(window_->DrawableSize()));
    if (recorder_) recorder_->NoteScreenSize(ui_->ScreenSize());
    if (feeder_) ReplayKeys();
    const auto now = std::chrono::steady_clock::now();
    double elapsed =
        options_.frameRate ? 1.0 / *options_.frameRate : std::chrono::duration<double>(now - last_).count();
    last_ = now;
    int maxSteps = kMaxStepsPerFrame * speed_;
    if (options_.steps) maxSteps = static_cast<int>(std::min<uint64_t>(maxSteps, *options_.steps - steps_));
    if (feeder_) {
        maxSteps = static_cast<int>(std::min<uint64_t>(maxSteps, feeder_->StepsLeft()));
        elapsed = paused_ ? (stepOnce_ ? bb::Engine::kFixedStep : 0.0) : elapsed * speed_;
        if (paused_) maxSteps = std::min(maxSteps, 1);
        stepOnce_ = false;
    }
    steps_ += static_cast<uint64_t>(engine_.Advance(elapsed, maxSteps, [this] { AfterStep(); }));
    renderer_->Render();
    window_->Swap();
    if (feeder_ && feeder_->Done()) return false;
    return !(options_.steps && steps_ >= *options_.steps);
}

int WindowedGame::RunScreenshot() {
    renderer_->SetRenderEachFrame(false);
    if (!feeder_) ui_->SetScreenSize(glm::vec2(window_->DrawableSize()));
    if (recorder_) recorder_->NoteScreenSize(ui_->ScreenSize());
    // Game time advances 0.02 s a step; the frame shown is the first at or after the asked time (a
    // replay that ends before it shows its last).
    const double at = options_.at.value_or(0.0);
    if (feeder_) feeder_->BeforeStep();
    do {
        if (feeder_ && feeder_->Done()) break;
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
