#pragma once
#include "app/CommandLine.h"

#include <filesystem>

// --replay FILE: plays a recording back headless (as fast as it goes), in a window (at its speed,
// with pause, step and speed keys) or into a screenshot (--screenshot F --at S). Prints a line per
// match that ends and one for the whole replay with its final-state hash. Plays on a copy of the
// recorded save record in memory: no file of the player's is read or written.
class ReplayRun {
public:
    // Exit code: 0 the replay ended as recorded (or was cut short and played to its last whole step),
    // 1 it went another way, 2 the file cannot be played (one line says why).
    static int Main(const AppOptions& options, const std::filesystem::path& assets);
};
