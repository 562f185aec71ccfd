/*
 * Sorts SDL events by type and passes them on as pointer, text or key input. The mouse and finger
 * handlers share held_, which records who owns the one pointer: a press claims it only when it is
 * free, and later events count only if they come from that owner. Positions are converted to
 * drawable pixels with the factors from SetSizes, so that must be called again whenever either
 * size changes. Key presses go to the active text field, or are queued for TakeKeys when there is
 * none.
 */
#include "engine/platform/EventPump.h"

#include "engine/core/PointerEvent.h"

#include <SDL.h>
#include <glm/common.hpp>
#include <optional>

namespace bb {

void EventPump::SetSizes(glm::ivec2 window, glm::ivec2 drawable) {
    // Sizes are raised to at least 1 so that a zero-sized window cannot cause a division by zero.
    // With an 800x600 window and a 1600x1200 drawable the scale is 2, and a mouse at (100, 50)
    // lands on (200, 100).
    drawable_ = glm::vec2(glm::max(drawable, glm::ivec2(1)));
    mouseScale_ = drawable_ / glm::vec2(glm::max(window, glm::ivec2(1)));
}

void EventPump::Send(PointerInput* pointer, int kind, glm::vec2 position) {
    // Remembered even when there is no receiver, since Release ends the pointer at this spot.
    last_ = position;
    if (pointer) pointer->Dispatch({static_cast<PointerEvent::Kind>(kind), position, pointerId_});
}

void EventPump::Release(PointerInput* pointer) {
    if (held_ == Held::None) return;
    // Cleared before sending, so PointerHeld is already false while the Up is handled, and a
    // second Release does nothing.
    held_ = Held::None;
    Send(pointer, static_cast<int>(PointerEvent::Kind::Up), last_);
}

namespace {

constexpr int kDown = static_cast<int>(PointerEvent::Kind::Down);
constexpr int kDrag = static_cast<int>(PointerEvent::Kind::Drag);
constexpr int kUp = static_cast<int>(PointerEvent::Kind::Up);

// The editing key a key press is for a focused field; nothing for other keys.
std::optional<TextInputEvent::Key> EditingKey(SDL_Keycode key) {
    using K = TextInputEvent::Key;
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return K::Enter;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return K::Escape;
    case SDLK_BACKSPACE:
        return K::Backspace;
    case SDLK_DELETE:
        return K::Delete;
    case SDLK_LEFT:
        return K::Left;
    case SDLK_RIGHT:
        return K::Right;
    case SDLK_HOME:
        return K::Home;
    case SDLK_END:
        return K::End;
    default:
        return std::nullopt;
    }
}

} // namespace

void EventPump::Handle(const SDL_Event& e, PointerInput* pointer, TextInput* text) {
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        HandleWindow(e, pointer);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
        HandleMouse(e, pointer);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        HandleFinger(e, pointer);
        break;
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
        HandleText(e, text);
        break;
    case SDL_KEYDOWN:
        HandleKey(e, text);
        break;
    default:
        break;
    }
}

void EventPump::HandleWindow(const SDL_Event& e, PointerInput* pointer) {
    if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
    // The button or finger may be lifted while the window gets no events, which would leave the
    // pointer held and block every later press. If the real release does arrive afterwards, it is
    // ignored because nothing is held.
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
        e.window.event == SDL_WINDOWEVENT_MINIMIZED)
        Release(pointer);
}

// SDL also reports touches as mouse events (and the reverse when asked); those copies are skipped
// so a finger is one pointer, not two.
void EventPump::HandleMouse(const SDL_Event& e, PointerInput* pointer) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || held_ != Held::None) return;
        held_ = Held::Mouse;
        pointerId_ = kMousePointerId;
        Send(pointer, kDown, glm::vec2(e.button.x, e.button.y) * mouseScale_);
        return;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || held_ != Held::Mouse) return;
        Send(pointer, kDrag, glm::vec2(e.motion.x, e.motion.y) * mouseScale_);
        return;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || held_ != Held::Mouse) return;
        held_ = Held::None;
        Send(pointer, kUp, glm::vec2(e.button.x, e.button.y) * mouseScale_);
        return;
    default:
        return;
    }
}

void EventPump::HandleFinger(const SDL_Event& e, PointerInput* pointer) {
    if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
    // Finger positions are fractions of the window, so 0.5 across a 1600 pixel drawable is 800.
    const glm::vec2 at = glm::vec2(e.tfinger.x, e.tfinger.y) * drawable_;
    if (e.type == SDL_FINGERDOWN) {
        if (held_ != Held::None) return;
        held_ = Held::Finger;
        fingerId_ = e.tfinger.fingerId;
        // Each accepted landing takes a new pointer id, even for a finger SDL has reported before;
        // fingerId_ keeps SDL's own id to match the motion and lift that follow.
        pointerId_ = nextFinger_++;
        Send(pointer, kDown, at);
        return;
    }
    // Motion and lifting of the finger that is down; other fingers are ignored.
    if (held_ != Held::Finger || e.tfinger.fingerId != fingerId_) return;
    if (e.type == SDL_FINGERUP) held_ = Held::None;
    Send(pointer, e.type == SDL_FINGERUP ? kUp : kDrag, at);
}

void EventPump::HandleText(const SDL_Event& e, TextInput* text) {
    if (!text || !text->Active()) return;
    if (e.type == SDL_TEXTINPUT)
        text->Dispatch({TextInputEvent::Kind::Commit, e.text.text, 0, TextInputEvent::Key::Enter});
    else
        text->Dispatch({TextInputEvent::Kind::Composition, e.edit.text, e.edit.start, TextInputEvent::Key::Enter});
}

void EventPump::HandleKey(const SDL_Event& e, TextInput* text) {
    const SDL_Keycode key = e.key.keysym.sym;
    if (!text || !text->Active()) {
        // The key that asks to quit is also queued, so TakeKeys returns it like any other.
        if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) quit_ = true;
        keys_.push_back(static_cast<int32_t>(key));
        return;
    }
    // While a field has the keyboard, Escape ends the edit instead of quitting.
    if (const auto k = EditingKey(key)) text->Dispatch({TextInputEvent::Kind::Key, {}, 0, *k});
}

} // namespace bb
