/*
 * Tries the sources in turn and returns the first usable path, without checking that the folder
 * exists. Env makes an unset variable and an empty one look alike, so both fall through to the
 * next source.
 */
#include "engine/core/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace bb {

namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The value of XDG_PICTURES_DIR="$HOME/..." in a user-dirs.dirs file, with $HOME put in.
std::filesystem::path FromUserDirs(const std::filesystem::path& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(in, line)) {
        // The key must start the line, so commented-out or indented entries are skipped.
        if (line.rfind(key, 0) != 0) continue;
        const auto end = line.find('"', key.size());
        if (end == std::string::npos) return {};
        std::string value = line.substr(key.size(), end - key.size());
        // With home "/home/u", "$HOME/Pics" becomes "/home/u/Pics"; substr(5) drops just the five
        // characters of $HOME.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // A relative or empty entry is not a folder anyone meant.
        if (value.empty() || value[0] != '/') return {};
        return value;
    }
    // A file that cannot be opened also ends here, since the first getline fails.
    return {};
}
} // namespace

std::filesystem::path UserFolders::Pictures() {
    if (const std::string xdg = Env("XDG_PICTURES_DIR"); !xdg.empty()) return xdg;
    const std::string home = Env("HOME");
    if (home.empty()) return {};
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    if (auto named = FromUserDirs(std::filesystem::path(config) / "user-dirs.dirs", home); !named.empty()) return named;
    return std::filesystem::path(home) / "Pictures";
}

} // namespace bb
