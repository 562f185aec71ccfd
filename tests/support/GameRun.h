#pragma once
// The one way tests and benchmarks run the built brawlbox executable: in a sandbox of its own, so a
// run never reads or writes the player's files. Each run gets a fresh HOME and XDG folders (the
// default data folder lands inside them), SDL's offscreen video and dummy audio drivers, stdin from
// /dev/null, and its stdout and stderr captured. The rest of the environment (PATH, sanitizer
// options) is inherited.
#include "TempFiles.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

struct GameRun {
    int exitCode = -1; // the exit status, or 128 + the signal that ended it
    std::string out, err;
    bool timedOut = false;
};

// Variables a run gets no matter what the test process has: they decide where the game writes and
// which SDL drivers it opens.
inline const char* const kSandboxedVariables[] = {
    "HOME",           "XDG_DATA_HOME",   "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
    "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER",
    "BRAWLBOX_ADS"};

class GameSandbox {
public:
    GameSandbox() {
        for (const auto* d : {"home", "xdg/data", "xdg/config", "xdg/cache", "xdg/state", "xdg/runtime", "io"})
            std::filesystem::create_directories(root_.path / d);
        std::filesystem::permissions(root_.path / "xdg/runtime", std::filesystem::perms::owner_all);
    }

    const std::filesystem::path& Root() const { return root_.path; }
    std::filesystem::path Home() const { return root_.path / "home"; }
    // Where the game keeps its progress when no --data-dir is given.
    std::filesystem::path DefaultDataDir() const { return root_.path / "xdg/data/brawlbox"; }

    // Extra or overriding variables for the runs (BRAWLBOX_ADS, another SDL driver).
    void SetEnv(const std::string& name, const std::string& value) { env_[name] = value; }

#ifdef BRAWLBOX_BINARY
    GameRun Run(const std::vector<std::string>& args, std::chrono::seconds timeout = std::chrono::seconds(300)) const {
        return RunIn(BRAWLBOX_BINARY, args, timeout);
    }
#endif

    GameRun RunIn(const std::string& binary, const std::vector<std::string>& args, std::chrono::seconds timeout) const {
        std::vector<std::string> argStore{binary};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<std::string> envStore = Environment();
        std::vector<char*> envp;
        for (auto& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string outPath = (root_.path / "io/out").string(), errPath = (root_.path / "io/err").string();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string cwd = Home().string();
        posix_spawn_file_actions_addchdir_np(&files, cwd.c_str());
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, binary.c_str(), &files, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) throw std::runtime_error("cannot run " + binary + ": " + std::strerror(spawned));

        GameRun r;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                r.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = ReadFile(outPath);
        r.err = ReadFile(errPath);
        return r;
    }

private:
    std::vector<std::string> Environment() const {
        std::map<std::string, std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        for (const char* name : kSandboxedVariables)
            vars.erase(name);
        vars["HOME"] = Home().string();
        vars["XDG_DATA_HOME"] = (root_.path / "xdg/data").string();
        vars["XDG_CONFIG_HOME"] = (root_.path / "xdg/config").string();
        vars["XDG_CACHE_HOME"] = (root_.path / "xdg/cache").string();
        vars["XDG_STATE_HOME"] = (root_.path / "xdg/state").string();
        vars["XDG_RUNTIME_DIR"] = (root_.path / "xdg/runtime").string();
        vars["SDL_VIDEODRIVER"] = "offscreen";
        vars["SDL_AUDIODRIVER"] = "dummy";
        for (const auto& [name, value] : env_)
            vars[name] = value;
        std::vector<std::string> out;
        for (const auto& [name, value] : vars)
            out.push_back(name + "=" + value);
        return out;
    }

    TempDir root_;
    std::map<std::string, std::string> env_;
};

#ifdef BRAWLBOX_BINARY
// One run in a sandbox of its own, thrown away afterwards.
inline GameRun RunGame(const std::vector<std::string>& args) {
    return GameSandbox().Run(args);
}
#endif

} // namespace testsupport
