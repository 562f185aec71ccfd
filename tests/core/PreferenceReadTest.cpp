// What stands under the store's name but cannot be read whole is never treated as a broken file:
// it stays as it is, and the game plays with its progress in memory.
#include "../support/TempFiles.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"

#include <chrono>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bb;
namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(PreferenceRead, WhatCannotBeReadWholeIsLeftUntouchedAndPlayedInMemory) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> place; // puts the thing under the store's name
    };
    const std::vector<Case> cases = {
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"a link to an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
        // Reading it fails with EIO, as a bad disk would.
        {"a file whose read fails", [](const fs::path& f) { fs::create_symlink("/proc/self/mem", f); }},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }},
        {"a file over the size cap",
         [](const fs::path& f) {
             WriteFile(f, "{\"k\": \"" + std::string(PreferenceStore::kMaxFileBytes, 'x') + "\"}");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path / "prefs.json";
        c.place(file);
        const auto before = fs::symlink_status(file).type();
        const auto size = fs::is_regular_file(fs::symlink_status(file)) ? fs::file_size(file) : 0;
        std::vector<std::string> warnings;
        Log log;
        log.SetSink([&](LogLevel level, std::string_view line) {
            if (level == LogLevel::Warning) warnings.emplace_back(line);
        });
        PreferenceStore store;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(store.Open(file, &log));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "no hang";
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("left untouched"), std::string::npos) << warnings[0];
        EXPECT_FALSE(store.Backup().has_value());
        // Progress goes on in memory, and nothing is written over what stands there.
        store.SetString("BrawlboxSave", "{}");
        EXPECT_EQ(store.GetString("BrawlboxSave"), "{}");
        EXPECT_EQ(fs::symlink_status(file).type(), before);
        if (size) {
            EXPECT_EQ(fs::file_size(file), size);
        }
        std::vector<fs::path> beside;
        for (const auto& e : fs::directory_iterator(dir.path))
            if (e.path().filename() != PreferenceStore::kLockFile) beside.push_back(e.path().filename());
        EXPECT_EQ(beside, std::vector<fs::path>{"prefs.json"});
    }
}

namespace {
// What a store opened in a child process as `uid` saw, as text: "<opened> <backup>\n<warnings>".
// The child drops to `uid` first when this process runs as root (who reads anything).
std::string OpenAsAnotherUser(const fs::path& file, uid_t uid) {
    int out[2];
    if (::pipe(out) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) {
            (void)!::write(out[1], "cannot drop", 11);
            ::_exit(1);
        }
        Log log;
        std::string seen;
        log.SetSink([&](LogLevel level, std::string_view line) {
            if (level == LogLevel::Warning) seen.append(line).append("\n");
        });
        PreferenceStore store;
        const bool opened = store.Open(file, &log);
        // Progress made this run stays in memory; nothing may be written over the file.
        store.SetString("BrawlboxSave", "{\"mGold\": 0}");
        store.Flush();
        seen = std::to_string(opened) + " " + std::to_string(store.Backup().has_value()) + "\n" + seen;
        (void)!::write(out[1], seen.data(), seen.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string seen;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        seen.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return seen;
}
} // namespace

// A save the player may not read (left by a run under another account, say) is not a broken one: it
// is neither moved aside nor replaced by a first-run record, and the run plays from memory.
TEST(PreferenceRead, AFileWithoutReadPermissionIsLeftUntouched) {
    TempDir dir;
    const uid_t nobody = 65534;
    const fs::path file = dir.path / "prefs.json";
    const std::string saved = PreferenceStore::Serialise({{"BrawlboxSave", "{\"mGold\": 4200, \"Level\": 9}"}});
    WriteFile(file, saved);
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    // The folder is the player's: moving the file aside or writing a new one would succeed.
    ASSERT_EQ(::chmod(dir.path.c_str(), 0777), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.path.c_str(), nobody, nobody), 0);
    }

    const std::string seen = OpenAsAnotherUser(file, nobody);
    if (seen == "cannot drop") {
        GTEST_SKIP() << "this root cannot change its user";
    }
    ASSERT_EQ(seen.substr(0, 4), "0 0\n") << seen;
    EXPECT_NE(seen.find("Permission denied"), std::string::npos) << seen;
    EXPECT_NE(seen.find("left untouched"), std::string::npos) << seen;
    EXPECT_EQ(testsupport::ReadFile(file), saved);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::none);
    std::vector<fs::path> beside;
    for (const auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename() != PreferenceStore::kLockFile) beside.push_back(e.path().filename());
    EXPECT_EQ(beside, std::vector<fs::path>{"prefs.json"});
}
