#pragma once
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "engine/core/PointerEvent.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace bb {
class Engine;
class Renderer;
class UiSystem;
class Window;
} // namespace bb

// The game in a window, or in a hidden one for --screenshot. Made before the game boots: it adds
// the frame's systems in drawing order (tweens, physics and UI first, the renderer last, so each
// frame draws what those systems have just done).
class WindowedGame {
public:
    // Throws bb::WindowError when no window or GL context can be had, std::runtime_error when the
    // renderer cannot run on the context.
    WindowedGame(bb::Engine& engine, const AppOptions& options);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // What Run returns in the browser, where the page runs the frames after Run has returned: this
    // object and the engine must then live on with the page.
    static constexpr int kRunsInBrowser = -1;

    // Runs the booted game until the player quits (or --steps run out), or, with --screenshot,
    // until the asked game time and writes the picture. Returns the process exit code.
    int Run();

private:
    int RunInteractive();
    int RunScreenshot();
    bool Frame();

    bb::Engine& engine_;
    const AppOptions& options_;
    // Declared before the window and the systems: the UI listens to them until it is disconnected.
    bb::PointerInput pointer_;
    bb::TextInput text_;
    std::unique_ptr<bb::Window> window_;
    bb::UiSystem* ui_ = nullptr;
    bb::Renderer* renderer_ = nullptr;
    GameSession session_;
    std::chrono::steady_clock::time_point last_;
    uint64_t steps_ = 0;
};
