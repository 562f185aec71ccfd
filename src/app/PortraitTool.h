#pragma once
#include <filesystem>

// brawlbox --portraits DIR: draws every skin's shop portrait in a hidden window (no display
// needed) and writes DIR/enemyIcon_<skin>.png. Returns the process exit code.
class PortraitTool {
public:
    static int Run(const std::filesystem::path& assets, const std::filesystem::path& dir);
};
