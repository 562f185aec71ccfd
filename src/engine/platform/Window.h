#pragma once
#include "engine/platform/EventPump.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace bb {

class GraphicsContext;
class PointerInput;
class TextInput;

struct WindowOptions {
    std::string title = "Brawlbox";
    int width = 540; // portrait, in SDL window coordinates
    int height = 960;
    // Never shown: screenshots and tests. With SDL_VIDEODRIVER=offscreen no display is needed.
    bool hidden = false;
    bool vsync = true;
    bool resizable = true;
};

// Video start-up or GL context creation failed; the message says which and why.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The game's window with an OpenGL 3.3 core context (OpenGL ES 3.0 where desktop GL is missing),
// high-DPI aware: sizes are window coordinates, the drawable and all pointer positions are pixels.
// The context is current on the creating thread from construction on. Destroying the window ends
// the context; a renderer still holding it sees Alive() false and touches GL no more.
class Window {
public:
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    std::shared_ptr<GraphicsContext> Context() const;
    glm::ivec2 Size() const;
    glm::ivec2 DrawableSize() const;
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string VideoDriver() const;
    // "OpenGL 4.5 (Core Profile) Mesa ..." or the like.
    std::string GlDescription() const;

    // Reads every queued event, feeding the channels (either may be null). Returns false once
    // quitting was asked for (Escape, the close button, or RequestQuit).
    bool PumpEvents(PointerInput* pointer, TextInput* text = nullptr);
    bool QuitRequested() const { return pump_.QuitRequested(); }
    void RequestQuit() { pump_.RequestQuit(); }
    void Swap();
    void SetVsync(bool on);
    // SDL_WINDOWEVENT_* and other window traffic is handled inside PumpEvents; this is for tests.
    EventPump& Pump() { return pump_; }

private:
    class GlContext;
    std::string Open(const WindowOptions& options, const char* driver);
    SDL_Window* window_ = nullptr;
    std::shared_ptr<GlContext> context_;
    EventPump pump_;
    bool textActive_ = false;
};

} // namespace bb
