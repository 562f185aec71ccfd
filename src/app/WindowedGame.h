#pragma once
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "engine/core/PointerEvent.h"
#include "game/replay/InputFeeder.h"
#include "game/replay/InputRecorder.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <glm/vec2.hpp>

namespace bb {
class Engine;
class Renderer;
class UiSystem;
class Window;
} // namespace bb

// The game in a window, or in a hidden one for --screenshot. Made once the game has booted: it adds
// the frame's systems in drawing order (tweens, physics and UI first, the renderer last, so each
// frame draws what those systems have just done).
class WindowedGame {
public:
    // Throws bb::WindowError when no window or GL context can be had, std::runtime_error when the
    // renderer cannot run on the context. `windowSize` (SDL's window coordinates) wins over --window.
    WindowedGame(bb::Engine& engine, const AppOptions& options, std::optional<glm::ivec2> windowSize = {});
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // What Run returns in the browser, where the page runs the frames after Run has returned: this
    // object and the engine must then live on with the page.
    static constexpr int kRunsInBrowser = -1;

    // Writes every input that reaches the game into this replay, step by step.
    void Record(std::unique_ptr<replay::Writer> writer);
    // Plays a recording instead of the player: the window's own pointer and text go nowhere; space
    // pauses, the right arrow (or '.') runs one step while paused, 1 to 8 set the speed. The run
    // ends with the recording. The recording must outlive the game.
    void Replay(const replay::Recording& recording);
    const InputFeeder* Feeder() const { return feeder_.get(); }

    // Runs the booted game until the player quits (or --steps run out, or the replay ends), or, with
    // --screenshot, until the asked game time and writes the picture. Returns the process exit code.
    int Run();

    // Called before each display frame's events are read, with the frames shown so far (tests push
    // SDL events from here).
    std::function<void(uint64_t frame)> beforeFrame;
    bb::Renderer& renderer() { return *renderer_; }

private:
    int RunInteractive();
    int RunScreenshot();
    bool Frame();
    void AfterStep();
    void ReplayKeys();

    bb::Engine& engine_;
    const AppOptions& options_;
    // Declared before the window and the systems: the UI listens to them until it is disconnected.
    bb::PointerInput pointer_;
    bb::TextInput text_;
    // A replay's window pumps into these, so the mouse over it changes nothing.
    bb::PointerInput idlePointer_;
    bb::TextInput idleText_;
    std::unique_ptr<bb::Window> window_;
    bb::UiSystem* ui_ = nullptr;
    bb::Renderer* renderer_ = nullptr;
    GameSession session_;
    std::unique_ptr<InputRecorder> recorder_;
    std::unique_ptr<InputFeeder> feeder_;
    std::chrono::steady_clock::time_point last_;
    uint64_t steps_ = 0;
    uint64_t frames_ = 0;
    bool paused_ = false;
    bool stepOnce_ = false;
    int speed_ = 1;
};
