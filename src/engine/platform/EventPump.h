#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

union SDL_Event;

namespace bb {

class PointerInput;
class TextInput;

// Turns SDL events into the engine's input: the left mouse button and touch fingers become one
// pointer in drawable pixels (origin top-left), typed text and editing keys go to the text channel,
// and closing the window or Escape asks to quit. Only one pointer is down at a time: a finger that
// lands while the mouse (or another finger) is down is ignored until that one lifts.
class EventPump {
public:
    // Sizes of the window in SDL's coordinates and of its drawable in pixels: mouse positions are
    // scaled by their ratio, touch positions (0..1) by the drawable.
    void SetSizes(glm::ivec2 window, glm::ivec2 drawable);
    void Handle(const SDL_Event& event, PointerInput* pointer, TextInput* text);
    // Ends a held pointer where it last was (the window lost focus mid-drag).
    void Release(PointerInput* pointer);

    bool QuitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }
    bool PointerHeld() const { return held_ != Held::None; }
    // Keys pressed while no text field had the keyboard (SDL key codes), oldest first, since the
    // last call. For a host's own controls, such as a replay's pause.
    std::vector<int32_t> TakeKeys() { return std::exchange(keys_, {}); }

    // The pointer id the mouse reports; fingers count up from 0 in the order they landed.
    static constexpr int kMousePointerId = -1;

private:
    enum class Held { None, Mouse, Finger };
    void Send(PointerInput* pointer, int kind, glm::vec2 position);
    // Handle, by what the event is about: the window, the mouse, a finger, typing and keys.
    void HandleWindow(const SDL_Event& e, PointerInput* pointer);
    void HandleMouse(const SDL_Event& e, PointerInput* pointer);
    void HandleFinger(const SDL_Event& e, PointerInput* pointer);
    void HandleText(const SDL_Event& e, TextInput* text);
    void HandleKey(const SDL_Event& e, TextInput* text);

    glm::vec2 mouseScale_{1.0f};
    glm::vec2 drawable_{1.0f};
    Held held_ = Held::None;
    int64_t fingerId_ = 0;
    int pointerId_ = 0;
    int nextFinger_ = 0;
    glm::vec2 last_{0.0f};
    bool quit_ = false;
    std::vector<int32_t> keys_;
};

} // namespace bb
