// Runs the built brawlbox executable the way a player or a script would.
#include "../support/GameRun.h"
#include "../support/TempFiles.h"
#include "app/CommandLine.h"
#include "engine/core/PreferenceStore.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;

using testsupport::ReadFile;

using testsupport::WriteFile;

// Empty lines are dropped, so the size of the result is the number of lines that say something.
// Tests use it to demand exactly one message.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Warnings and errors; information lines (a service saying it runs muted) are not faults.
std::vector<std::string> Problems(const std::string& err) {
    // rfind with position 0 can match only at the start of the line, so a line that merely
    // contains "[info]" further on still counts as a problem.
    std::vector<std::string> out;
    for (const auto& line : Lines(err))
        if (line.rfind("[info]", 0) != 0 && line.rfind("[debug]", 0) != 0) out.push_back(line);
    return out;
}

using testsupport::GameRun;
using testsupport::GameSandbox;
using testsupport::RunGame;

const fs::path kAssets = BRAWLBOX_ASSETS_DIR;

// The save record is JSON text held as a string inside the JSON preference file. What comes back
// is that inner text, which needs a parse of its own. A missing file content or key makes parse or
// at throw, which fails the test.
std::string StoredRecord(const fs::path& dataDir) {
    return nlohmann::json::parse(ReadFile(dataDir / "preferences.json")).at("BrawlboxSave").get<std::string>();
}

// Takes the inner record, as StoredRecord returns it, not the whole preference file.
void ExpectFirstRunRecord(const std::string& text) {
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["mGold"], 0);
    EXPECT_EQ(j["mTrophy"], 0);
    EXPECT_EQ(j["myPlayerName"], "Player");
    // 27 entries, 3 in the first and 0 in the other 26. Comparing the whole array checks its
    // length as well.
    std::vector<int> skins(27, 0);
    skins[0] = 3;
    EXPECT_EQ(j["ArrShopEnemy"], nlohmann::json(skins));
    for (const char* level : {"myStarNumLv", "myStarPowerLv", "Level", "mPowerWave"})
        EXPECT_EQ(j[level], 0) << level;
}

} // namespace

TEST(EndToEnd, FirstRunCreatesTheRecordAndTheSecondReadsItBackUnchanged) {
    TempDir data;
    // Both runs use the same arguments and the same folder, so any difference in output or file
    // comes from what the first run left behind.
    const std::vector<std::string> args = {"--headless", "--data-dir", data.path.string(), "--steps", "300"};
    const GameRun first = RunGame(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(Problems(first.err).empty()) << first.err;
    EXPECT_NE(first.out.find("scene=BrawlboxScene steps=300 menu=Start"), std::string::npos) << first.out;
    // Taken before the second run, which may write to the same path.
    const std::string file = ReadFile(data.path / "preferences.json");
    ExpectFirstRunRecord(StoredRecord(data.path));

    const GameRun second = RunGame(args);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    // Compared as raw text, so even a change in key order or spacing would show.
    EXPECT_EQ(ReadFile(data.path / "preferences.json"), file);
}

// A table fault, Config or Scene, stops the start with one line naming the table, and exit code 2.
TEST(EndToEnd, BrokenTablesStopWithOneLineAndExitCodeTwo) {
    struct Case {
        const char* file; // under Brawlbox/
        // Replaces the whole content of the table file.
        const char* text;
        // Must appear in the single line on the error stream.
        const char* names;
    };
    // The first text breaks off and does not parse. The other three are well-formed JSON that must
    // be refused for what it holds, and the last one must name the faulty row too.
    const Case cases[] = {
        {"Config/StageDate.json", "[{\"name\": \"Yard\", \"number\": ", "Brawlbox/Config/StageDate"},
        {"Scene/Skins.json",
         R"({"accessories": {}, "skins": [{"order": 0, "name": "Blue", "color": [0.2, 0.45, 0.95, 1.0], "bip": "Empty"}]})",
         "Brawlbox/Scene/Skins"},
        {"Scene/DiffAI.json", R"({"DiffAIList": null})", "Brawlbox/Scene/DiffAI"},
        {"Scene/Obstacles.json", R"({"_ObstacSprits": [{"mObsNum": 2147483647}]})", "Brawlbox/Scene/Obstacles: row 0"},
    };
    for (const Case& c : cases) {
        // Each case gets its own full copy of the assets, so exactly one table is broken at a time
        // and the real assets folder is not written to.
        TempDir assets, data;
        fs::copy(kAssets, assets.path, fs::copy_options::recursive);
        WriteFile(assets.path / "Brawlbox" / c.file, c.text);
        const GameRun r = RunGame(
            {"--headless", "--data-dir", data.path.string(), "--steps", "300", "--assets", assets.path.string()});
        EXPECT_EQ(r.exitCode, 2) << c.file;
        const auto lines = Lines(r.err);
        // An ASSERT because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_NE(lines[0].find(c.names), std::string::npos) << lines[0];
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(data.path / "preferences.json")) << "a start that failed touched no progress";
    }
}

TEST(EndToEnd, GarbagePreferenceFileIsKeptBesideAndTheGameStartsFresh) {
    TempDir data;
    WriteFile(data.path / "preferences.json", "\x7f garbage {\"BrawlboxSave\": ");
    const GameRun r = RunGame({"--headless", "--data-dir", data.path.string(), "--steps", "300"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The backup must hold the original bytes, not a repaired or re-encoded form.
    EXPECT_EQ(ReadFile(data.path / "preferences.json.bak"), "\x7f garbage {\"BrawlboxSave\": ");
    ExpectFirstRunRecord(StoredRecord(data.path));
    const auto problems = Problems(r.err);
    // Exactly one problem line: the fresh start that follows the backup must not add complaints of
    // its own.
    ASSERT_EQ(problems.size(), 1u) << "one warning about the backup: " << r.err;
    EXPECT_NE(problems[0].find("preferences.json.bak"), std::string::npos) << problems[0];
}

TEST(EndToEnd, UnreadableSaveRecordIsKeptUnderItsBackupKey) {
    TempDir data;
    // The outer file is valid JSON; only the record inside its string lacks the closing brace. So
    // the file itself is still usable, and the bad text is expected under a second key in it,
    // beside a fresh record.
    WriteFile(data.path / "preferences.json", R"({"BrawlboxSave": "{\"mGold\": 12"})");
    const GameRun r = RunGame({"--headless", "--data-dir", data.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("BrawlboxSave.unreadable"), std::string::npos) << r.err;
    const auto prefs = nlohmann::json::parse(ReadFile(data.path / "preferences.json"));
    EXPECT_EQ(prefs["BrawlboxSave.unreadable"], "{\"mGold\": 12");
    ExpectFirstRunRecord(prefs["BrawlboxSave"].get<std::string>());
}

TEST(EndToEnd, HeadlessWithoutStepsStopsAtTheStartScreen) {
    TempDir data;
    // No --steps here: the run must end by itself with the start menu showing.
    const GameRun r = RunGame({"--headless", "--data-dir", data.path.string(), "--lang", "en", "--seed", "9"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("scene=BrawlboxScene"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("menu=Start"), std::string::npos) << r.out;
}

TEST(EndToEnd, UsageErrorsPrintTheUsageAndExitTwo) {
    TempDir empty;
    // --ads takes settings of the form name=value, so fill_rate without a value is refused just
    // like the name bogus. The faults must bring the usage text on the error stream along with
    // exit code 2.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--seed"},
        {"--seed", "-1"},
        {"--lang", "fr"},
        {"--steps", "x"},
        {"stray"},
        {"--ads="},
        {"--headless", "--ads", "bogus=1"},
        {"--headless", "--ads", "fill_rate"},
    };
    for (const auto& args : cases) {
        const GameRun r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find("Usage:"), std::string::npos) << args[0];
    }
    // An assets folder without tables gives the same exit code as a usage error, but just one line
    // on the error stream.
    const GameRun noAssets = RunGame({"--headless", "--assets", empty.path.string()});
    EXPECT_EQ(noAssets.exitCode, 2);
    EXPECT_EQ(Lines(noAssets.err).size(), 1u) << noAssets.err;

    const GameRun help = RunGame({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Help that was asked for goes to standard output with exit code 0, and must match the text
    // this test program gets from the same function.
    EXPECT_EQ(help.out, CommandLine::Usage());
}

namespace {
// Counts the custom events in the log, one JSON object per line, whose id is the Chinese word for
// banner.
int BannerImpressions(const fs::path& dataDir) {
    int n = 0;
    std::istringstream in(ReadFile(dataDir / "analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a line that does not parse becomes a discarded value.
        // is_object is then false and the line is skipped. That test has to come first, since
        // value() throws on anything but an object.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("op", "") == "custom_event" && j.value("event_id", "") == "横幅") ++n;
    }
    return n;
}
} // namespace

// The banner asked for at start-up is the ad stand-in's first answer that reaches analytics.
TEST(EndToEnd, AdsFlagDecidesTheStandInsAnswersOverItsVariable) {
    struct Case {
        std::vector<std::string> ads;
        int impressions;
    };
    // The variable set below says fill_rate=0 in every case. Alone it gives no banner; the flag's
    // fill_rate=1 with load_fail_rate=0 gives one; a later --ads with load_fail_rate=1 takes it
    // away again, so the last flag counts.
    const Case cases[] = {
        {{}, 0},
        {{"--ads", "fill_rate=1,load_fail_rate=0"}, 1},
        {{"--ads=fill_rate=1,load_fail_rate=0", "--ads", "load_fail_rate=1"}, 0},
    };
    for (const Case& c : cases) {
        TempDir data;
        std::vector<std::string> args = {"--headless", "--data-dir", data.path.string(), "--steps", "300"};
        args.insert(args.end(), c.ads.begin(), c.ads.end());
        GameSandbox sandbox;
        // Set against the flag on purpose: an impression can then only come from --ads having won.
        sandbox.SetEnv("BRAWLBOX_ADS", "fill_rate=0");
        const GameRun r = sandbox.Run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(BannerImpressions(data.path), c.impressions) << (c.ads.empty() ? "variable only" : c.ads.back());
    }
}

// A bad BRAWLBOX_ADS stops the start like a bad --ads: exit 2, the fault said once.
TEST(EndToEnd, BadAdsVariableIsAUsageError) {
    // An unknown name, a name without a value, a value that is not a number, and a bad setting
    // after a good one, which shows that reading does not stop at the first pair.
    for (const char* value : {"bogus=1", "fill_rate", "fill_rate=x", "fill_rate=0.5,clock=sometimes"}) {
        // Each value is tried with and without --headless, as both ways of starting must refuse
        // it.
        for (const bool windowed : {false, true}) {
            GameSandbox sandbox;
            sandbox.SetEnv("BRAWLBOX_ADS", value);
            std::vector<std::string> args = {"--data-dir", (sandbox.Root() / "data").string(), "--steps", "30"};
            if (!windowed) args.insert(args.begin(), "--headless");
            const GameRun r = sandbox.Run(args);
            EXPECT_EQ(r.exitCode, 2) << value << (windowed ? " windowed" : "");
            // Counts lines, not occurrences; each comparison adds 0 or 1.
            size_t said = 0;
            for (const auto& line : Lines(r.err))
                said += line.find("BRAWLBOX_ADS:") != std::string::npos;
            EXPECT_EQ(said, 1u) << r.err;
            EXPECT_NE(r.err.find("Usage:"), std::string::npos) << value;
            // The refusal must come before any progress is written.
            EXPECT_FALSE(fs::exists(sandbox.Root() / "data/preferences.json")) << value;
        }
    }
}

TEST(EndToEnd, MuteKeepsTheWindowedGameFromOpeningASoundDevice) {
    // Runs without --headless, so that sound is in play. Comparing "found" with the flag checks
    // presence and absence together: without --mute the "dummy" line must be there and the "muted"
    // line must not, and with it the other way round.
    for (const bool mute : {false, true}) {
        TempDir data;
        std::vector<std::string> args = {"--data-dir", data.path.string(), "--steps", "30"};
        if (mute) args.push_back("--mute");
        const GameRun r = RunGame(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("audio: dummy at") != std::string::npos, !mute) << r.err;
        EXPECT_EQ(r.err.find("audio: muted") != std::string::npos, mute) << r.err;
    }
}

// Without --data-dir the game keeps its progress in the per-user data folder; under the test
// helper that folder lies inside the run's own sandbox, never in the player's HOME.
TEST(EndToEnd, RunsWithoutADataFolderWriteOnlyIntoTheirSandbox) {
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--steps", "300"},
        {"--headless", "--quick-match", "--bot", "--seed", "1"},
    };
    // No --data-dir is passed, so the sandbox alone decides where the preference file lands.
    for (const auto& args : cases) {
        GameSandbox sandbox;
        const GameRun r = sandbox.Run(args);
        ASSERT_EQ(r.exitCode, 0) << args.back() << ": " << r.err;
        EXPECT_TRUE(fs::is_regular_file(sandbox.DefaultDataDir() / "preferences.json")) << args.back();
        // A fresh sandbox is a fresh career each time, whatever earlier runs played.
        if (args[1] == "--quick-match") {
            EXPECT_NE(r.out.find("level=3"), std::string::npos) << r.out;
        }
    }
}

// A preference file that cannot be read whole does not hang or end the start, and is not replaced.
TEST(EndToEnd, AnUnreadablePreferenceFilePlaysInMemoryAndStaysAsItIs) {
    // place puts something other than a readable file at the given path, and type is what must
    // still be there after the run. Opening a FIFO that has no writer normally blocks, and
    // /dev/zero never reaches an end, so a plain read of either would hang the start or never
    // finish. /proc/self resolves to the process that opens it, here the game.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> place;
        fs::file_type type;
    } cases[] = {
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, fs::file_type::fifo},
        {"a link to an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         fs::file_type::symlink},
        // Reading it fails with EIO, as a bad disk would.
        {"a file whose read fails", [](const fs::path& f) { fs::create_symlink("/proc/self/mem", f); },
         fs::file_type::symlink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        const fs::path file = data.path / "preferences.json";
        c.place(file);
        const GameRun r = RunGame({"--headless", "--data-dir", data.path.string(), "--steps", "300"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_FALSE(r.timedOut);
        EXPECT_NE(r.err.find("left untouched"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("menu=Start"), std::string::npos) << r.out;
        // symlink_status looks at the link itself. Plain status would follow it and report the
        // type of the target instead.
        EXPECT_EQ(fs::symlink_status(file).type(), c.type);
        EXPECT_FALSE(fs::exists(data.path / "preferences.json.bak")) << "moved aside as if broken";
    }
}

// Two instances on one data folder: the second says so and plays from memory, leaving the first's
// file alone (they used to delete each other's temporary file).
TEST(EndToEnd, ASecondInstanceOnTheDataFolderPlaysInMemory) {
    TempDir data;
    const GameRun first = RunGame({"--headless", "--data-dir", data.path.string(), "--steps", "300"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Read before this process opens the store, so it is exactly what the first run left.
    const std::string before = ReadFile(data.path / "preferences.json");
    // This process holds the folder as a running game does.
    bb::PreferenceStore running;
    // The store has to stay open until the second run has ended. It is a local declared after
    // data, so it is destroyed first, at the end of the test.
    ASSERT_TRUE(running.Open(data.path / "preferences.json", nullptr));
    // A played match saves the record: on a folder of its own this run would change the file.
    const GameRun second = RunGame({"--headless", "--simulate", "1", "--seed", "1", "--data-dir", data.path.string()});
    // A folder in use is a warning, not a failure: the exit code stays 0.
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("another instance of the game is using"), std::string::npos) << second.err;
    // Shows that the match was really played, without which an unchanged file would prove nothing.
    EXPECT_NE(second.out.find("simulated 1 matches"), std::string::npos) << second.out;
    EXPECT_EQ(ReadFile(data.path / "preferences.json"), before);
}
