#include "engine/platform/FrameLoop.h"

#include <chrono>
#include <exception>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace bb {

namespace {

#ifndef __EMSCRIPTEN__
constexpr std::chrono::microseconds kFrameInterval(16667);
#endif

#ifdef __EMSCRIPTEN__
// Runs one frame; a throw becomes the failure's message and ends the loop (nothing above the
// browser's callback could catch it).
bool Guarded(const FrameLoop::Frame& frame, const FrameLoop::Failure& failure) {
    try {
        return frame();
    } catch (const std::exception& e) {
        if (failure) failure(e.what());
    } catch (...) {
        if (failure) failure("unknown error");
    }
    return false;
}

struct BrowserLoop {
    FrameLoop::Frame frame;
    FrameLoop::Failure failure;
};

void BrowserFrame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    const double started = emscripten_get_now();
    if (!Guarded(loop->frame, loop->failure)) emscripten_cancel_main_loop();
    // The last frames' own time (the game and its GL calls), for the page's measurements.
    EM_ASM(
        {
            const times = Module.brawlboxFrameMs || (Module.brawlboxFrameMs = []);
            times.push($0);
            if (times.length > 2000) times.shift();
        },
        emscripten_get_now() - started);
}
#endif

} // namespace

bool FrameLoop::Run(Frame frame, Failure failure, bool paced) {
#ifdef __EMSCRIPTEN__
    // Lives as long as the page; frames come with the browser's animation frames (fps 0), and
    // main returns without unwinding the objects the frame uses.
    (void)paced; // the browser's animation frames pace it
    auto* loop = new BrowserLoop{std::move(frame), std::move(failure)};
    emscripten_set_main_loop_arg(BrowserFrame, loop, 0, 0);
    return false;
#else
    (void)failure;
    using Clock = std::chrono::steady_clock;
    while (true) {
        const Clock::time_point started = Clock::now();
        // A throw here goes on to the caller, as it would from any other call.
        if (!frame()) return true;
        // Where the swap does not wait for the display (no vsync, offscreen), a frame every 1/60 s
        // is plenty; drawing more only burns the processor.
        const auto spent = Clock::now() - started;
        if (paced && spent < kFrameInterval) std::this_thread::sleep_for(kFrameInterval - spent);
    }
#endif
}

bool FrameLoop::CanEnd() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return true;
#endif
}

} // namespace bb
