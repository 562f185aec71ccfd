// Runs one fuzz target for a bounded time on mutants of its seed corpus:
//   brawlbox_fuzz tables|save|prefs CORPUS_DIR [--seconds S] [--seed N]
// Exits 1 on the first broken contract, a crash or a hang, with the input written to
// fuzz-<target>-failure.txt in the working folder and the seed and step to replay it.
#include "../support/TempFiles.h"
#include "FuzzTargets.h"
#include "Mutator.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The input under test, for the signal handler to write out.
std::string g_input;
std::string g_failureFile;

void WriteFailure(const std::string& text) {
    const int fd = ::open(g_failureFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

// Only async-signal-safe calls: the input goes to its file, then the process dies of the signal.
extern "C" void OnFatal(int sig) {
    WriteFailure(g_input);
    const char* what = sig == SIGALRM ? "fuzz: hang (one input ran past its time)\n" : "fuzz: crash\n";
    [[maybe_unused]] ssize_t n = ::write(2, what, std::strlen(what));
    ::signal(sig, SIG_DFL);
    ::raise(sig == SIGALRM ? SIGABRT : sig);
}

int Usage() {
    std::fprintf(stderr, "usage: brawlbox_fuzz tables|save|prefs CORPUS_DIR [--seconds S] [--seed N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string target = argv[1];
    const fs::path corpus = argv[2];
    double seconds = 5;
    uint64_t seed = 1;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else
            return Usage();
    }
    if (target != "tables" && target != "save" && target != "prefs") return Usage();

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end()); // the same seed gives the same run on every machine
    if (files.empty()) {
        std::fprintf(stderr, "fuzz %s: no seed files in %s\n", target.c_str(), corpus.c_str());
        return 2;
    }
    std::vector<std::string> seeds;
    for (const auto& f : files)
        seeds.push_back(testsupport::ReadFile(f));

    g_failureFile = "fuzz-" + target + "-failure.txt";
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGALRM})
        ::signal(sig, OnFatal);
#ifndef __SANITIZE_ADDRESS__
    // Allocating without bound fails as bad_alloc (a broken contract) instead of taking the machine.
    const rlimit cap{rlim_t{4} << 30, rlim_t{4} << 30};
    ::setrlimit(RLIMIT_AS, &cap);
#endif

    testsupport::TempDir scratch;
    Mutator mutator(seed);
    long accepted = 0, rejected = 0, step = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    // The seeds themselves first, then mutants until the time is up.
    for (; std::chrono::steady_clock::now() < end; ++step) {
        const bool seedItself = static_cast<size_t>(step) < seeds.size();
        g_input = seedItself ? seeds[static_cast<size_t>(step)] : mutator.Next(seeds);
        const size_t from = seedItself ? static_cast<size_t>(step) : mutator.LastSeed();
        std::string broken;
        fuzz::Outcome out;
        ::alarm(10);
        try {
            if (target == "tables")
                out = fuzz::Table(BRAWLBOX_ASSETS_DIR, scratch.path, files[from].stem().string(), g_input);
            else if (target == "save")
                out = fuzz::SaveRecord(g_input);
            else
                out = fuzz::PreferenceFile(scratch.path / "data", g_input);
            broken = out.broken;
        } catch (const std::exception& e) {
            broken = std::string("threw ") + typeid(e).name() + ": " + e.what();
        } catch (...) {
            broken = "threw something not an exception";
        }
        ::alarm(0);
        if (!broken.empty()) {
            WriteFailure(g_input);
            std::fprintf(stderr, "fuzz %s: FAILED at step %ld (seed %llu, from %s): %s\n  input: %s\n", target.c_str(),
                         step, static_cast<unsigned long long>(seed), files[from].filename().c_str(), broken.c_str(),
                         g_failureFile.c_str());
            return 1;
        }
        (out.verdict == fuzz::Verdict::Accepted ? accepted : rejected)++;
    }
    std::printf("fuzz %s: %ld inputs in %.1f s (%ld accepted, %ld rejected), seed %llu, no fault\n", target.c_str(),
                step, seconds, accepted, rejected, static_cast<unsigned long long>(seed));
    return 0;
}
