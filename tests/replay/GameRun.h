#pragma once
// The replay tests' runs of the game, through the shared sandbox helper.
#include "../support/GameRun.h"

#include <string>
#include <vector>

namespace replay_test {

// The hash at the end of the status line ("... hash=0123456789abcdef"), empty when there is none.
inline std::string StatusHash(const std::string& out) {
    const auto at = out.rfind("hash=");
    return at == std::string::npos ? std::string() : out.substr(at + 5, 16);
}

// A run with a data folder inside its own sandbox.
inline testsupport::GameRun Game(std::vector<std::string> args) {
    testsupport::GameSandbox sandbox;
    args.insert(args.begin(), {"--data-dir", (sandbox.Root() / "data").string()});
    return sandbox.Run(args);
}

} // namespace replay_test
