/*
 * Checks that a save is replaced as a whole or not at all, and that a file which cannot be parsed
 * is set aside instead of lost. Saves are interrupted in two ways: by an exception thrown from the
 * store's fault hook, and by killing a child process that is writing. The tests then read the file
 * directly and through a fresh store, since both views have to agree.
 */
#include "../support/TempFiles.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace bb;
namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;

using testsupport::ReadFile;

using testsupport::WriteFile;

} // namespace

TEST(PreferenceStore, FailureBetweenWriteAndRenameKeepsTheOldFile) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(file, nullptr));
        store.SetString("save", "old");
        // Installed only after "old" has been saved, so that save goes through untouched. The
        // throw comes once the temp file is complete but before it takes the real name, and it
        // passes out through SetString to the caller.
        store.faultHook = [](std::string_view stage) {
            if (stage == "written") throw std::runtime_error("crash before rename");
        };
        EXPECT_THROW(store.SetString("save", "new"), std::runtime_error);
    }
    EXPECT_EQ(nlohmann::json::parse(ReadFile(file))["save"], "old");
    EXPECT_TRUE(fs::exists(file.string() + ".tmp")) << "the crash left the finished temp file behind";

    PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(file, nullptr));
    EXPECT_EQ(reopened.GetString("save"), "old");
    // The old file is still valid, so opening it has no reason to set anything aside.
    EXPECT_FALSE(reopened.Backup().has_value());
    EXPECT_FALSE(fs::exists(file.string() + ".tmp")) << "an unfinished write is dropped on open";
}

// A child process rewrites the store as fast as it can and is killed at some moment; whatever the
// moment, the file is one of the complete texts.
TEST(PreferenceStore, ProcessKilledMidWriteLeavesOldOrNewText) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    const std::string big(64 * 1024, 'x'); // several write calls per save
    // The delay before the kill grows by 7 ms a round, from 3 ms to 38 ms, to hit different
    // moments of a save. All rounds share one folder, so a later child starts from whatever the
    // killed one left.
    for (int round = 0; round < 6; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must never fall out of this block, or it would carry on running the tests as a
        // second copy of the parent. It loops until killed, or leaves through _exit, which skips
        // the exit handlers inherited from the parent.
        if (child == 0) {
            PreferenceStore store;
            if (!store.Open(file, nullptr)) ::_exit(3);
            for (long n = 0;; ++n)
                store.SetString("save", std::to_string(n) + ":" + big);
        }
        ::usleep(static_cast<useconds_t>(3000 + round * 7000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that could not open the store exits with code 3, which is not a signal, so the
        // round fails here instead of passing without a single write.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer must have been killed, not have stopped by itself";

        if (!fs::exists(file)) continue; // killed before its first rename: the old state, no file
        const auto text = ReadFile(file);
        nlohmann::json j;
        ASSERT_NO_THROW(j = nlohmann::json::parse(text))
            << "round " << round << ": torn file of " << text.size() << " bytes";
        const std::string value = j.at("save");
        // A saved value looks like "17:xxx...", with a number that changes on each save. What
        // follows the colon must be all 65536 characters, which shows that the value is complete
        // as well as parseable.
        const auto colon = value.find(':');
        ASSERT_NE(colon, std::string::npos);
        EXPECT_EQ(value.substr(colon + 1), big);

        PreferenceStore reader;
        ASSERT_TRUE(reader.Open(file, nullptr));
        EXPECT_EQ(reader.GetString("save"), value);
        EXPECT_FALSE(reader.Backup().has_value());
    }
}

TEST(PreferenceStore, UnreadableFileIsKeptAsBackupAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Only the first two are broken JSON. The others parse, but are not an object whose values are
    // strings, and must be handled the same way.
    const Case cases[] = {
        {"garbage", "this is not json at all"},
        {"truncated", R"({"BrawlboxSave": "{\"mGold\":)"},
        {"not an object", R"(["a", "b"])"},
        {"non-string value", R"({"BrawlboxSave": 12})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path / "prefs.json";
        WriteFile(file, c.text);
        std::vector<std::string> warnings;
        Log log;
        log.SetSink([&](LogLevel level, std::string_view line) {
            if (level == LogLevel::Warning) warnings.emplace_back(line);
        });
        PreferenceStore store;
        // Open still succeeds: the bad text has been moved aside, so the store can start empty and
        // save under the usual name.
        ASSERT_TRUE(store.Open(file, &log));
        EXPECT_TRUE(store.Values().empty());
        ASSERT_TRUE(store.Backup().has_value());
        EXPECT_EQ(store.Backup()->parent_path(), file.parent_path()) << "the backup sits beside the file";
        EXPECT_EQ(ReadFile(*store.Backup()), c.text);
        EXPECT_EQ(warnings.size(), 1u);

        // No Flush is called, so the second store finds "v" only if SetString itself has written
        // the file.
        store.SetString("k", "v");
        PreferenceStore again;
        ASSERT_TRUE(again.Open(file, nullptr));
        EXPECT_EQ(again.GetString("k"), "v");
    }
}

TEST(PreferenceStore, SecondBackupDoesNotOverwriteTheFirst) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    WriteFile(file, "first garbage");
    PreferenceStore a;
    a.Open(file, nullptr);
    // The first Open moved its garbage away, so this puts a new bad file under the same name and
    // forces a second backup in the same folder.
    WriteFile(file, "second garbage");
    PreferenceStore b;
    b.Open(file, nullptr);
    // Both optionals must hold a path before they are dereferenced below.
    ASSERT_TRUE(a.Backup() && b.Backup());
    EXPECT_NE(*a.Backup(), *b.Backup());
    EXPECT_EQ(ReadFile(*a.Backup()), "first garbage");
    EXPECT_EQ(ReadFile(*b.Backup()), "second garbage");
}
