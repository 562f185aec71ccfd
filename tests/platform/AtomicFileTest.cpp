/*
 * Checks an atomic file write in a real temporary folder: the bytes go to a neighbour file with
 * .tmp added to the name, which is then renamed over the target. The tests cover a finished write,
 * one cut short before the rename, and a missing folder.
 */
#include "engine/platform/AtomicFile.h"
#include "../support/TempFiles.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTempBehind) {
    TempDir dir;
    const fs::path file = dir.path / "a.bin";
    WriteFile(file, "old contents, longer than the new");
    // The explicit length of 9 keeps the zero byte; without it the string would end after "new".
    const std::string bytes("new\0bytes", 9);
    std::string error;
    ASSERT_TRUE(bb::WriteFileAtomically(file, bytes, &error)) << error;
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST(AtomicFile, ACrashBeforeTheRenameKeepsTheOldFileWhole) {
    TempDir dir;
    const fs::path file = dir.path / "a.txt";
    WriteFile(file, "old");
    // The hook throws once the temp file is complete but the target is still untouched.
    auto crash = [](std::string_view stage) {
        if (stage == "written") throw std::runtime_error("crash");
    };
    EXPECT_THROW(bb::WriteFileAtomically(file, "new", nullptr, crash), std::runtime_error);
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(ReadFile(file.string() + ".tmp"), "new") << "the finished temp file a later open sweeps away";
}

TEST(AtomicFile, AFolderThatIsNotThereIsAnErrorNamingTheFile) {
    TempDir dir;
    const fs::path file = dir.path / "missing" / "a.txt";
    std::string error;
    EXPECT_FALSE(bb::WriteFileAtomically(file, "x", &error));
    EXPECT_NE(error.find("a.txt.tmp"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(file));
}
