#pragma once

namespace bb {
class Engine;
}

// The scene the application opens in: the splash and its timer.
class LoadingScene {
public:
    static constexpr const char* kName = "LoadingScene";
    static void Build(bb::Engine& engine);
};
