#pragma once

namespace bb {
class Engine;
}

// The scene the application opens in: the splash (title art, a progress bar) and its timer. The
// splash is built with the scene, so the very first frame shows it.
class LoadingScene {
public:
    static constexpr const char* kName = "LoadingScene";
    static void Build(bb::Engine& engine, bool chinese = true);
};
