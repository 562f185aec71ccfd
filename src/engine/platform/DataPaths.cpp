/*
 * Asks SDL for each folder and copies the answer into a path before freeing SDL's string;
 * environment variables are the fallback for user data.
 */
#include "engine/platform/DataPaths.h"

#include <SDL.h>
#include <cstdlib>

namespace bb {

std::filesystem::path UserDataDir(const std::string& app) {
    if (char* pref = SDL_GetPrefPath("", app.c_str())) {
        const std::filesystem::path dir = pref;
        SDL_free(pref);
        return dir;
    }
    // A variable that is set but empty counts as missing.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / app;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share" / app;
    return app + "-data";
}

std::filesystem::path ExecutableDir() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    const std::filesystem::path dir = base;
    SDL_free(base);
    return dir;
}

} // namespace bb
