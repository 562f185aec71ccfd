#pragma once
#include <filesystem>
#include <string>

namespace bb {

// The per-user folder for an application's saved data (SDL's preference path, else
// $XDG_DATA_HOME/<app>, else ~/.local/share/<app>, else "<app>-data" in the working folder).
std::filesystem::path UserDataDir(const std::string& app);
// The folder holding the running executable; empty when the platform cannot say.
std::filesystem::path ExecutableDir();

} // namespace bb
