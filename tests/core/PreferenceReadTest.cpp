// What stands under the store's name but cannot be read whole is never treated as a broken file:
// it stays as it is, and the game plays with its progress in memory.
#include "../support/TempFiles.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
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
