#pragma once
// Runs the game executable as a script would, each run with its own temporary data folder and HOME.
#include "../support/TempFiles.h"

#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace replay_test {

struct RunResult {
    int exitCode = -1;
    std::string out, err;
    // The hash of the status line ("... hash=0123456789abcdef"), empty when there is none.
    std::string Hash() const {
        const auto at = out.rfind("hash=");
        return at == std::string::npos ? std::string() : out.substr(at + 5, 16);
    }
};

// `env` is put before the command ("SDL_VIDEODRIVER=offscreen ...").
inline RunResult Game(const std::vector<std::string>& args, const std::string& env = {}) {
    testsupport::TempDir io;
    std::ostringstream command;
    command << "HOME='" << io.path.string() << "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " << env << " '"
            << BRAWLBOX_BINARY << "' --data-dir '" << (io.path / "data").string() << '\'';
    for (const auto& a : args)
        command << " '" << a << '\'';
    command << " >'" << (io.path / "out").string() << "' 2>'" << (io.path / "err").string() << "' </dev/null";
    const int status = std::system(command.str().c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = testsupport::ReadFile(io.path / "out");
    r.err = testsupport::ReadFile(io.path / "err");
    return r;
}

} // namespace replay_test
