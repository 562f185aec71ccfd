#pragma once
#include "engine/core/ListenerList.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace bb {

// One pointer (a mouse button or a finger) as the window reports it. Mouse and touch feed the same
// path. Position in window pixels, origin at the top-left corner, y growing downward.
struct PointerEvent {
    enum class Kind { Down, Drag, Up };
    Kind kind = Kind::Down;
    glm::vec2 position{0.0f};
    int pointerId = 0;
};

// Typed text and editing keys for the focused text field. `Commit` carries finished text (UTF-8);
// `Composition` is the input method's unfinished text, replaced by the next one and dropped on commit.
struct TextInputEvent {
    enum class Kind { Commit, Composition, Key };
    enum class Key { Enter, Escape, Backspace, Delete, Left, Right, Home, End };
    Kind kind = Kind::Commit;
    std::string text;
    int cursor = 0; // Composition: cursor position inside `text`, in code points
    Key key = Key::Enter;
};

// Hands events to listeners in the order they subscribed. Listeners added or removed during a
// dispatch take effect from the next one, so a handler may unsubscribe itself.
template <class Event> class InputChannel {
public:
    using Listener = typename ListenerList<const Event&>::Listener;

    uint64_t Subscribe(Listener listener) { return listeners_.Add(std::move(listener)); }
    void Unsubscribe(uint64_t id) { listeners_.Remove(id); }
    size_t ListenerCount() const { return listeners_.Count(); }

protected:
    void Send(const Event& e) const { listeners_.Call(e); }

private:
    ListenerList<const Event&> listeners_;
};

// The one pointer of the game. The window's event pump and the player bot both feed it, so a
// finger, the mouse and the bot take the same path. Keeps the Down -> Drag* -> Up order: a Drag or
// Up without a Down, or a second Down while one is held, is dropped.
class PointerInput : public InputChannel<PointerEvent> {
public:
    void Dispatch(const PointerEvent& e) {
        if (e.kind == PointerEvent::Kind::Down) {
            if (down_) return;
            down_ = true;
            heldId_ = e.pointerId;
        } else {
            if (!down_ || e.pointerId != heldId_) return;
            if (e.kind == PointerEvent::Kind::Up) down_ = false;
        }
        position_ = e.position;
        Send(e);
    }
    bool IsDown() const { return down_; }
    int HeldPointerId() const { return heldId_; }
    glm::vec2 LastPosition() const { return position_; }

private:
    bool down_ = false;
    int heldId_ = 0;
    glm::vec2 position_{0.0f};
};

// Text entry for the focused field. The field calls Start when it takes focus and Stop when it
// loses it; the window follows Active() to show the on-screen keyboard or input method, and
// delivers events only while it is on.
class TextInput : public InputChannel<TextInputEvent> {
public:
    void Start() { active_ = true; }
    void Stop() { active_ = false; }
    bool Active() const { return active_; }
    void Dispatch(const TextInputEvent& e) {
        if (active_) Send(e);
    }

private:
    bool active_ = false;
};

} // namespace bb
