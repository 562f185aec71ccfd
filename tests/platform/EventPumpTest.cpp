/*
 * Feeds hand-made SDL events to the event pump and checks what comes out: pointer events in
 * drawable pixels, text events and a quit flag. The pump turns mouse and touch into one pointer at
 * a time, and passes text and editing keys on only while the text field is started. Pointer input
 * hands events to its subscribers and guards their order itself, which the last tests check by
 * dispatching to it without a pump. The events are plain structs passed straight to the pump, so
 * no window is opened.
 */
#include "engine/platform/EventPump.h"
#include "engine/core/PointerEvent.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = bb::PointerEvent::Kind;

// Builds a press or release in window units; fractions are cut off, as SDL holds whole numbers
// here. Passing SDL_TOUCH_MOUSEID as which marks the event as one SDL made from a touch.
SDL_Event MouseButton(Uint32 type, float x, float y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = int(x);
    e.button.y = int(y);
    return e;
}
SDL_Event MouseMove(float x, float y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = int(x);
    e.motion.y = int(y);
    return e;
}
// Finger positions are fractions of the window from 0 to 1, not pixels. Passing SDL_MOUSE_TOUCHID
// as touch marks the event as one SDL made from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

// The parts of a pointer event the cases compare. Positions must match exactly, with no tolerance,
// so the inputs in the table are picked to scale to whole pixels.
struct Seen {
    Kind kind;
    glm::vec2 position;
    int id;
    bool operator==(const Seen& o) const { return kind == o.kind && position == o.position && id == o.id; }
};

// Lets GoogleTest print readable values when a case fails. The kind appears as its number in the
// enum.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{" << int(s.kind) << " " << s.position.x << "," << s.position.y << " id " << s.id << "}";
}

struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<Seen> expected;
};

// Window 270x480 shown on a 540x960 drawable (a 2x screen): mouse positions double, touch
// positions scale the drawable.
TEST(EventPumpTest, MouseAndFingersBecomeOnePointerInPixels) {
    // The mouse has one fixed id, while fingers are numbered from 0 in the order they go down,
    // whatever id SDL gives them: finger 7 is reported as 0.
    const int mouse = bb::EventPump::kMousePointerId;
    const Case cases[] = {
        {"mouse press, drag, release",
         {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), MouseMove(15, 25), MouseButton(SDL_MOUSEBUTTONUP, 16, 26)},
         {{Kind::Down, {20, 40}, mouse}, {Kind::Drag, {30, 50}, mouse}, {Kind::Up, {32, 52}, mouse}}},
        {"moving without a button is no drag", {MouseMove(5, 5), MouseButton(SDL_MOUSEBUTTONUP, 5, 5)}, {}},
        {"right button is ignored",
         {MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT), MouseMove(2, 2),
          MouseButton(SDL_MOUSEBUTTONUP, 2, 2, SDL_BUTTON_RIGHT)},
         {}},
        {"finger down, move, up",
         {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f),
          Finger(SDL_FINGERUP, 7, 0.6f, 0.5f)},
         {{Kind::Down, {270, 240}, 0}, {Kind::Drag, {270, 480}, 0}, {Kind::Up, {324, 480}, 0}}},
        {"mouse copies of a touch are not a second pointer",
         {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f),
          MouseButton(SDL_MOUSEBUTTONDOWN, 135, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          MouseMove(100, 100, SDL_TOUCH_MOUSEID), Finger(SDL_FINGERUP, 7, 0.5f, 0.5f),
          MouseButton(SDL_MOUSEBUTTONUP, 135, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
         {{Kind::Down, {270, 480}, 0}, {Kind::Up, {270, 480}, 0}}},
        {"touch copies of the mouse are not a second pointer",
         {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f, SDL_MOUSE_TOUCHID),
          MouseButton(SDL_MOUSEBUTTONUP, 10, 10), Finger(SDL_FINGERUP, 1, 0.1f, 0.1f, SDL_MOUSE_TOUCHID)},
         {{Kind::Down, {20, 20}, mouse}, {Kind::Up, {20, 20}, mouse}}},
        {"a second finger is ignored while the first is down",
         {Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f),
          Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f), Finger(SDL_FINGERUP, 2, 0.8f, 0.8f),
          Finger(SDL_FINGERMOTION, 1, 0.2f, 0.1f), Finger(SDL_FINGERUP, 1, 0.2f, 0.1f)},
         {{Kind::Down, {54, 96}, 0}, {Kind::Drag, {108, 96}, 0}, {Kind::Up, {108, 96}, 0}}},
        {"the mouse is ignored while a finger is down",
         {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1), MouseMove(3, 3),
          MouseButton(SDL_MOUSEBUTTONUP, 3, 3), Finger(SDL_FINGERUP, 1, 0.5f, 0.5f)},
         {{Kind::Down, {270, 480}, 0}, {Kind::Up, {270, 480}, 0}}},
        {"losing focus mid-drag lifts the pointer where it was",
         {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), MouseMove(20, 20), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
          MouseMove(30, 30), MouseButton(SDL_MOUSEBUTTONUP, 30, 30)},
         {{Kind::Down, {20, 20}, mouse}, {Kind::Drag, {40, 40}, mouse}, {Kind::Up, {40, 40}, mouse}}},
        {"each new finger gets the next id",
         {Finger(SDL_FINGERDOWN, 9, 0, 0), Finger(SDL_FINGERUP, 9, 0, 0), Finger(SDL_FINGERDOWN, 9, 0, 0),
          Finger(SDL_FINGERUP, 9, 0, 0)},
         {{Kind::Down, {0, 0}, 0}, {Kind::Up, {0, 0}, 0}, {Kind::Down, {0, 0}, 1}, {Kind::Up, {0, 0}, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pump for each case starts the finger ids at 0 again and carries no held button or
        // finger over from the case before.
        bb::EventPump pump;
        // Mouse positions are multiplied by 540 / 270 = 2, so (10, 20) becomes (20, 40). Finger
        // positions are multiplied by the drawable size, so (0.6, 0.5) becomes (0.6 * 540, 0.5 *
        // 960) = (324, 480).
        pump.SetSizes({270, 480}, {540, 960});
        bb::PointerInput pointer;
        std::vector<Seen> seen;
        pointer.Subscribe([&](const bb::PointerEvent& e) { seen.push_back({e.kind, e.position, e.pointerId}); });
        for (const SDL_Event& e : c.events)
            pump.Handle(e, &pointer, nullptr);
        EXPECT_EQ(seen, c.expected);
        // Whatever the case did, including a lost focus or ignored events, nothing may stay held,
        // or the next press would be taken for a second pointer.
        EXPECT_FALSE(pump.PointerHeld());
        EXPECT_FALSE(pointer.IsDown());
        EXPECT_FALSE(pump.QuitRequested());
    }
}

TEST(EventPumpTest, QuitOnCloseEscapeOrBackButQuitEventsOnly) {
    struct QuitCase {
        const char* name;
        SDL_Event event;
        bool quits;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const QuitCase cases[] = {
        {"quit event", quit, true},
        {"close button", WindowEvent(SDL_WINDOWEVENT_CLOSE), true},
        {"escape", Key(SDLK_ESCAPE), true},
        {"android back", Key(SDLK_AC_BACK), true},
        {"other key", Key(SDLK_SPACE), false},
        {"resize", WindowEvent(SDL_WINDOWEVENT_RESIZED), false},
    };
    for (const auto& c : cases) {
        bb::EventPump pump;
        // Both receivers are null: the quit flag has to work when nobody listens for pointer or
        // text.
        pump.Handle(c.event, nullptr, nullptr);
        EXPECT_EQ(pump.QuitRequested(), c.quits) << c.name;
    }
}

TEST(EventPumpTest, TextGoesToTheFieldOnlyWhileItHasTheKeyboard) {
    bb::EventPump pump;
    bb::TextInput text;
    std::vector<std::string> got;
    text.Subscribe([&](const bb::TextInputEvent& e) {
        if (e.kind == bb::TextInputEvent::Kind::Key)
            got.push_back("key" + std::to_string(int(e.key)));
        else
            got.push_back((e.kind == bb::TextInputEvent::Kind::Commit ? "commit:" : "compose:") + e.text);
    });
    // SDL keeps the text in fixed arrays inside the event, so it is copied in with the array's
    // size as the limit. The two characters take three bytes each in UTF-8, six in all plus the
    // ending zero.
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof(typed.text.text), "%s", "单位");
    SDL_Event composing{};
    composing.type = SDL_TEXTEDITING;
    std::snprintf(composing.edit.text, sizeof(composing.edit.text), "%s", "dan");
    composing.edit.start = 3;

    // The field has not been started, so both the text and the key must be dropped, not kept for
    // later.
    pump.Handle(typed, nullptr, &text);
    pump.Handle(Key(SDLK_BACKSPACE), nullptr, &text);
    EXPECT_TRUE(got.empty());

    // From here the same events do arrive. Four of the five sent lead to an event, in the order
    // they were sent; the letter key adds none, otherwise a typed letter would count twice.
    text.Start();
    pump.Handle(composing, nullptr, &text);
    pump.Handle(typed, nullptr, &text);
    pump.Handle(Key(SDLK_BACKSPACE), nullptr, &text);
    pump.Handle(Key(SDLK_a), nullptr, &text); // letters come as text, not keys
    // While typing, Escape ends the edit rather than the game.
    pump.Handle(Key(SDLK_ESCAPE), nullptr, &text);
    EXPECT_FALSE(pump.QuitRequested());
    const std::vector<std::string> expected = {"compose:dan", "commit:单位",
                                               "key" + std::to_string(int(bb::TextInputEvent::Key::Backspace)),
                                               "key" + std::to_string(int(bb::TextInputEvent::Key::Escape))};
    EXPECT_EQ(got, expected);

    // Once the field has stopped, the same Escape key asks to quit again.
    text.Stop();
    pump.Handle(Key(SDLK_ESCAPE), nullptr, &text);
    EXPECT_TRUE(pump.QuitRequested());
}

// The dispatcher keeps Down -> Drag* -> Up per pointer whoever feeds it (the pump or the bot).
TEST(PointerInputTest, KeepsTheOrderOfOnePointer) {
    bb::PointerInput input;
    std::vector<Kind> seen;
    input.Subscribe([&](const bb::PointerEvent& e) { seen.push_back(e.kind); });
    // A Drag or Up with no Down before it is dropped, so listeners cannot see a gesture without
    // its start.
    input.Dispatch({Kind::Drag, {1, 1}, 0}); // no Down yet
    input.Dispatch({Kind::Up, {1, 1}, 0});
    input.Dispatch({Kind::Down, {1, 1}, 3});
    input.Dispatch({Kind::Down, {2, 2}, 4}); // a second pointer while one is held
    input.Dispatch({Kind::Drag, {2, 2}, 4});
    // Pointer 3 still holds the input, so its drag passes and sets the last position to (5, 5).
    // The drag of pointer 4 to (2, 2) left no trace.
    input.Dispatch({Kind::Drag, {5, 5}, 3});
    EXPECT_TRUE(input.IsDown());
    EXPECT_EQ(input.LastPosition(), glm::vec2(5, 5));
    input.Dispatch({Kind::Up, {6, 6}, 3});
    // Seven events went in and three came out, the ones of pointer 3.
    EXPECT_EQ(seen, (std::vector<Kind>{Kind::Down, Kind::Drag, Kind::Up}));
    EXPECT_FALSE(input.IsDown());
}

TEST(PointerInputTest, ListenersMayUnsubscribeWhileBeingCalled) {
    bb::PointerInput input;
    int first = 0, second = 0;
    uint64_t firstId = 0;
    // The id is declared before the lambda and captured by reference because Subscribe returns it
    // only after the lambda is built. By the first Dispatch it holds the real value.
    firstId = input.Subscribe([&](const bb::PointerEvent&) {
        ++first;
        input.Unsubscribe(firstId);
    });
    input.Subscribe([&](const bb::PointerEvent&) { ++second; });
    // The Down reaches both listeners, and the first removes itself during the call; that must not
    // make the second miss its turn. The Up then reaches only the second, which gives counts of 1
    // and 2.
    input.Dispatch({Kind::Down, {0, 0}, 0});
    input.Dispatch({Kind::Up, {0, 0}, 0});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(input.ListenerCount(), 1u);
}

} // namespace
