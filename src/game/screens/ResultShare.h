#pragma once
#include <filesystem>
#include <string>

namespace bb {
class Engine;
}

// Share on a desktop: the window's picture of the result goes into the user's pictures folder as a
// PNG; the player is told where, or why nothing was written.
class ResultShare {
public:
    struct Outcome {
        std::filesystem::path file; // empty when nothing was written
        std::string message;        // what the screen says, in the game's language
    };
    // Draws the frame as it stands and writes it. Without a window (headless) nothing is drawn.
    static Outcome Share(bb::Engine& engine);
};
