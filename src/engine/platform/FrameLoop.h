#pragma once
#include <functional>
#include <string>

namespace bb {

// The game's frame loop, the one place where a native process and a browser page differ in who
// drives the frames. Natively Run loops in the caller, at most 60 frames a second where the swap
// does not wait for the display. In the browser the page cannot block: Run hands the frame to the
// browser's animation frames and returns at once, so whatever the frame uses must outlive the call.
class FrameLoop {
public:
    // One frame; false ends the loop.
    using Frame = std::function<bool()>;
    // In the browser, called with the message when a frame throws: the loop stops and the page
    // shows it. Natively the throw reaches Run's caller.
    using Failure = std::function<void(const std::string&)>;

    // True when Run returned after the loop ended; false when the browser runs it from now on.
    // `paced`: natively, at most 60 frames a second (false: flat out, for a fixed frame clock).
    static bool Run(Frame frame, Failure failure, bool paced = true);
    // Whether the game may end its own loop. A page cannot close itself: the browser's Back or a
    // press of Escape must not stop the frames and leave a dead canvas.
    static bool CanEnd();
};

} // namespace bb
