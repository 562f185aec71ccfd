#pragma once
#include <functional>
#include <utility>

// The tutorial's on-screen prompt (the hand and its panels), as the tutorial aid and the dice ask
// for it. The pairing screen listens while it is in the scene; the aid and the dice sit below the
// screens, so they tell this instead of reaching up into the screen.
class HelpPrompt {
public:
    enum class EnumHelpState { Waiting = 0, TochDown = 1, TouchMove = 2, TouchUp = 3, HideHead = 4, OverOnce = 5 };
    using Listener = std::function<void(EnumHelpState state, float value)>;

    // One listener at a time; an empty one stops the prompts.
    static void Listen(Listener listener) { Sink() = std::move(listener); }
    // Asks for a prompt; nothing happens without a listener.
    static void Show(EnumHelpState state, float value) {
        if (Sink()) Sink()(state, value);
    }

private:
    static Listener& Sink() {
        static Listener sink;
        return sink;
    }
};
