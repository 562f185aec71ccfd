#include "engine/platform/EventPump.h"

#include "engine/core/PointerEvent.h"

#include <SDL.h>
#include <glm/common.hpp>

namespace bb {

void EventPump::SetSizes(glm::ivec2 window, glm::ivec2 drawable) {
    drawable_ = glm::vec2(glm::max(drawable, glm::ivec2(1)));
    mouseScale_ = drawable_ / glm::vec2(glm::max(window, glm::ivec2(1)));
}

void EventPump::Send(PointerInput* pointer, int kind, glm::vec2 position) {
    last_ = position;
    if (pointer) pointer->Dispatch({static_cast<PointerEvent::Kind>(kind), position, pointerId_});
}

void EventPump::Release(PointerInput* pointer) {
    if (held_ == Held::None) return;
    held_ = Held::None;
    Send(pointer, static_cast<int>(PointerEvent::Kind::Up), last_);
}

void EventPump::Handle(const SDL_Event& e, PointerInput* pointer, TextInput* text) {
    constexpr int kDown = static_cast<int>(PointerEvent::Kind::Down);
    constexpr int kDrag = static_cast<int>(PointerEvent::Kind::Drag);
    constexpr int kUp = static_cast<int>(PointerEvent::Kind::Up);
    const bool typing = text && text->Active();
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED)
            Release(pointer);
        break;
    // SDL also reports touches as mouse events (and the reverse when asked); those copies are
    // skipped so a finger is one pointer, not two.
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || held_ != Held::None) break;
        held_ = Held::Mouse;
        pointerId_ = kMousePointerId;
        Send(pointer, kDown, glm::vec2(e.button.x, e.button.y) * mouseScale_);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || held_ != Held::Mouse) break;
        Send(pointer, kDrag, glm::vec2(e.motion.x, e.motion.y) * mouseScale_);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || held_ != Held::Mouse) break;
        held_ = Held::None;
        Send(pointer, kUp, glm::vec2(e.button.x, e.button.y) * mouseScale_);
        break;
    case SDL_FINGERDOWN:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || held_ != Held::None) break;
        held_ = Held::Finger;
        fingerId_ = e.tfinger.fingerId;
        pointerId_ = nextFinger_++;
        Send(pointer, kDown, glm::vec2(e.tfinger.x, e.tfinger.y) * drawable_);
        break;
    case SDL_FINGERMOTION:
        if (held_ != Held::Finger || e.tfinger.fingerId != fingerId_ || e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        Send(pointer, kDrag, glm::vec2(e.tfinger.x, e.tfinger.y) * drawable_);
        break;
    case SDL_FINGERUP:
        if (held_ != Held::Finger || e.tfinger.fingerId != fingerId_ || e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        held_ = Held::None;
        Send(pointer, kUp, glm::vec2(e.tfinger.x, e.tfinger.y) * drawable_);
        break;
    case SDL_TEXTINPUT:
        if (typing) text->Dispatch({TextInputEvent::Kind::Commit, e.text.text, 0, TextInputEvent::Key::Enter});
        break;
    case SDL_TEXTEDITING:
        if (typing)
            text->Dispatch({TextInputEvent::Kind::Composition, e.edit.text, e.edit.start, TextInputEvent::Key::Enter});
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = e.key.keysym.sym;
        if (!typing) {
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) quit_ = true;
            keys_.push_back(static_cast<int32_t>(key));
            break;
        }
        // While a field has the keyboard, Escape ends the edit instead of quitting.
        using K = TextInputEvent::Key;
        K k;
        switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            k = K::Enter;
            break;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            k = K::Escape;
            break;
        case SDLK_BACKSPACE:
            k = K::Backspace;
            break;
        case SDLK_DELETE:
            k = K::Delete;
            break;
        case SDLK_LEFT:
            k = K::Left;
            break;
        case SDLK_RIGHT:
            k = K::Right;
            break;
        case SDLK_HOME:
            k = K::Home;
            break;
        case SDLK_END:
            k = K::End;
            break;
        default:
            return;
        }
        text->Dispatch({TextInputEvent::Kind::Key, {}, 0, k});
        break;
    }
    default:
        break;
    }
}

} // namespace bb
