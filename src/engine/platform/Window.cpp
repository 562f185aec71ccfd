#include "engine/platform/Window.h"

#include "engine/core/PointerEvent.h"
#include "engine/render/GraphicsContext.h"

#include <SDL.h>
#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include "engine/compat/Gl.h"

namespace bb {

class Window::GlContext : public GraphicsContext {
public:
    GlContext(SDL_Window* w, SDL_GLContext c) : window_(w), gl_(c) {}
    bool Alive() const override { return gl_ != nullptr; }
    bool MakeCurrent() override {
        if (!gl_) return false;
        if (SDL_GL_GetCurrentContext() == gl_) return true;
        return SDL_GL_MakeCurrent(window_, gl_) == 0;
    }
    glm::ivec2 DrawableSize() const override {
        if (!gl_) return {0, 0};
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return {w, h};
    }
    void End() {
        if (gl_) SDL_GL_DeleteContext(gl_);
        gl_ = nullptr;
    }

private:
    SDL_Window* window_;
    SDL_GLContext gl_;
};

namespace {
SDL_GLContext TryContext(SDL_Window* w, int profile, int major, int minor) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    return SDL_GL_CreateContext(w);
}
} // namespace

// Opens the window and its context on the video driver SDL picks (or `driver`); returns the
// reason on failure, leaving the video subsystem as it found it.
std::string Window::Open(const WindowOptions& options, const char* driver) {
    if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) return std::string("SDL video did not start: ") + SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    int width = options.width, height = options.height;
#ifdef __EMSCRIPTEN__
    // The canvas fills the browser's window, whatever its shape; SDL follows its resizes (the window
    // is resizable) and sizes the drawable by the device's pixel ratio.
    width = EM_ASM_INT({ return window.innerWidth; });
    height = EM_ASM_INT({ return window.innerHeight; });
    flags |= SDL_WINDOW_RESIZABLE;
#endif
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(width, 1), std::max(height, 1), flags);
    if (!window_) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return "cannot open a " + std::to_string(options.width) + "x" + std::to_string(options.height) +
               " window: " + why;
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2, which is OpenGL ES 3.0.
    SDL_GLContext gl = TryContext(window_, SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
#else
    SDL_GLContext gl = TryContext(window_, SDL_GL_CONTEXT_PROFILE_CORE, 3, 3);
#endif
    if (!gl) gl = TryContext(window_, SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
    if (!gl) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return "no OpenGL 3.3 or OpenGL ES 3.0 context: " + why;
    }
    context_ = std::make_shared<GlContext>(window_, gl);
    return {};
}

Window::Window(const WindowOptions& options) {
    // A hidden window on a real display may not keep its pixels (nothing is shown, so nothing need
    // be stored), which would spoil read-backs; the offscreen driver always keeps them. An explicit
    // SDL_VIDEODRIVER wins, and where offscreen cannot make a context the usual driver is tried.
    std::string failure;
    if (options.hidden && !SDL_WasInit(SDL_INIT_VIDEO) && !SDL_getenv("SDL_VIDEODRIVER"))
        failure = Open(options, "offscreen");
    if (!context_) {
        const std::string why = Open(options, nullptr);
        if (!context_) throw WindowError("window: " + (failure.empty() ? why : failure + "; then " + why));
    }
    context_->MakeCurrent();
    SetVsync(options.vsync && !options.hidden);
    // SDL starts with text entry on; the focused field turns it on when it needs it.
    SDL_StopTextInput();
    pump_.SetSizes(Size(), DrawableSize());
}

Window::~Window() {
    context_->End();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::shared_ptr<GraphicsContext> Window::Context() const {
    return context_;
}

glm::ivec2 Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::DrawableSize() const {
    return context_->DrawableSize();
}

std::string Window::VideoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

std::string Window::GlDescription() const {
    context_->MakeCurrent();
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(bb::compat::GlIsDesktop() ? "OpenGL " : "") + (version ? version : "?") + " | " +
           (renderer ? renderer : "?");
}

void Window::SetVsync(bool on) {
    if (!on) {
        SDL_GL_SetSwapInterval(0);
        return;
    }
    // Adaptive where the driver has it, plain vsync otherwise.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
}

bool Window::PumpEvents(PointerInput* pointer, TextInput* text) {
    const bool wantText = text && text->Active();
    if (wantText != textActive_) {
        if (wantText)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
        textActive_ = wantText;
    }
    pump_.SetSizes(Size(), DrawableSize());
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT && e.window.windowID != SDL_GetWindowID(window_)) continue;
        pump_.Handle(e, pointer, text);
    }
    return !pump_.QuitRequested();
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

} // namespace bb
