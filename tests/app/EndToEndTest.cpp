// Runs the built brawlbox executable the way a player or a script would.
#include "../support/TempFiles.h"
#include "app/CommandLine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;

using testsupport::ReadFile;

using testsupport::WriteFile;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Warnings and errors; information lines (a service saying it runs muted) are not faults.
std::vector<std::string> Problems(const std::string& err) {
    std::vector<std::string> out;
    for (const auto& line : Lines(err))
        if (line.rfind("[info]", 0) != 0 && line.rfind("[debug]", 0) != 0) out.push_back(line);
    return out;
}

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

RunResult RunGame(const std::vector<std::string>& args) {
    TempDir io;
    std::ostringstream command;
    command << '\'' << BRAWLBOX_BINARY << '\'';
    for (const auto& a : args)
        command << " '" << a << '\'';
    command << " >'" << (io.path / "out").string() << "' 2>'" << (io.path / "err").string() << "' </dev/null";
    const int status = std::system(command.str().c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(io.path / "out");
    r.err = ReadFile(io.path / "err");
    return r;
}

const fs::path kAssets = BRAWLBOX_ASSETS_DIR;

std::string StoredRecord(const fs::path& dataDir) {
    return nlohmann::json::parse(ReadFile(dataDir / "preferences.json")).at("BrawlboxSave").get<std::string>();
}

void ExpectFirstRunRecord(const std::string& text) {
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["mGold"], 0);
    EXPECT_EQ(j["mTrophy"], 0);
    EXPECT_EQ(j["myPlayerName"], "Player");
    std::vector<int> skins(27, 0);
    skins[0] = 3;
    EXPECT_EQ(j["ArrShopEnemy"], nlohmann::json(skins));
    for (const char* level : {"myStarNumLv", "myStarPowerLv", "Level", "mPowerWave"})
        EXPECT_EQ(j[level], 0) << level;
}

} // namespace

TEST(EndToEnd, FirstRunCreatesTheRecordAndTheSecondReadsItBackUnchanged) {
    TempDir data;
    const std::vector<std::string> args = {"--headless", "--data-dir", data.path.string(), "--steps", "300"};
    const RunResult first = RunGame(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(Problems(first.err).empty()) << first.err;
    EXPECT_NE(first.out.find("scene=BrawlboxScene steps=300 menu=Start"), std::string::npos) << first.out;
    const std::string file = ReadFile(data.path / "preferences.json");
    ExpectFirstRunRecord(StoredRecord(data.path));

    const RunResult second = RunGame(args);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(ReadFile(data.path / "preferences.json"), file);
}

TEST(EndToEnd, BrokenStageTableStopsWithOneLineAndExitCodeTwo) {
    TempDir assets, data;
    fs::copy(kAssets, assets.path, fs::copy_options::recursive);
    WriteFile(assets.path / "Brawlbox/Config/StageDate.json", "[{\"name\": \"Yard\", \"number\": ");
    const RunResult r =
        RunGame({"--headless", "--data-dir", data.path.string(), "--steps", "300", "--assets", assets.path.string()});
    EXPECT_EQ(r.exitCode, 2);
    const auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find("StageDate"), std::string::npos) << lines[0];
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(data.path / "preferences.json")) << "a start that failed touched no progress";
}

TEST(EndToEnd, GarbagePreferenceFileIsKeptBesideAndTheGameStartsFresh) {
    TempDir data;
    WriteFile(data.path / "preferences.json", "\x7f garbage {\"BrawlboxSave\": ");
    const RunResult r = RunGame({"--headless", "--data-dir", data.path.string(), "--steps", "300"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(data.path / "preferences.json.bak"), "\x7f garbage {\"BrawlboxSave\": ");
    ExpectFirstRunRecord(StoredRecord(data.path));
    const auto problems = Problems(r.err);
    ASSERT_EQ(problems.size(), 1u) << "one warning about the backup: " << r.err;
    EXPECT_NE(problems[0].find("preferences.json.bak"), std::string::npos) << problems[0];
}

TEST(EndToEnd, UnreadableSaveRecordIsKeptUnderItsBackupKey) {
    TempDir data;
    WriteFile(data.path / "preferences.json", R"({"BrawlboxSave": "{\"mGold\": 12"})");
    const RunResult r = RunGame({"--headless", "--data-dir", data.path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("BrawlboxSave.unreadable"), std::string::npos) << r.err;
    const auto prefs = nlohmann::json::parse(ReadFile(data.path / "preferences.json"));
    EXPECT_EQ(prefs["BrawlboxSave.unreadable"], "{\"mGold\": 12");
    ExpectFirstRunRecord(prefs["BrawlboxSave"].get<std::string>());
}

TEST(EndToEnd, HeadlessWithoutStepsStopsAtTheStartScreen) {
    TempDir data;
    const RunResult r = RunGame({"--headless", "--data-dir", data.path.string(), "--lang", "en", "--seed", "9"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("scene=BrawlboxScene"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("menu=Start"), std::string::npos) << r.out;
}

TEST(EndToEnd, UsageErrorsPrintTheUsageAndExitTwo) {
    TempDir empty;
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
        const RunResult r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find("Usage:"), std::string::npos) << args[0];
    }
    const RunResult noAssets = RunGame({"--headless", "--assets", empty.path.string()});
    EXPECT_EQ(noAssets.exitCode, 2);
    EXPECT_EQ(Lines(noAssets.err).size(), 1u) << noAssets.err;

    const RunResult help = RunGame({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, CommandLine::Usage());
}

namespace {
// Sets an environment variable for the scope (the game inherits it), restoring the old value after.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    ScopedEnv(const char* n, const std::string& value) : name(n) {
        if (const char* v = std::getenv(n)) old = v;
        ::setenv(n, value.c_str(), 1);
    }
    ~ScopedEnv() { old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str()); }
};

int BannerImpressions(const fs::path& dataDir) {
    int n = 0;
    std::istringstream in(ReadFile(dataDir / "analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("op", "") == "custom_event" && j.value("event_id", "") == "横幅") ++n;
    }
    return n;
}
} // namespace

// The banner asked for at start-up is the ad stand-in's first answer that reaches analytics.
TEST(EndToEnd, AdsFlagDecidesTheStandInsAnswersOverItsVariable) {
    ScopedEnv variable("BRAWLBOX_ADS", "fill_rate=0");
    struct Case {
        std::vector<std::string> ads;
        int impressions;
    };
    const Case cases[] = {
        {{}, 0},
        {{"--ads", "fill_rate=1,load_fail_rate=0"}, 1},
        {{"--ads=fill_rate=1,load_fail_rate=0", "--ads", "load_fail_rate=1"}, 0},
    };
    for (const Case& c : cases) {
        TempDir data;
        std::vector<std::string> args = {"--headless", "--data-dir", data.path.string(), "--steps", "300"};
        args.insert(args.end(), c.ads.begin(), c.ads.end());
        const RunResult r = RunGame(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(BannerImpressions(data.path), c.impressions) << (c.ads.empty() ? "variable only" : c.ads.back());
    }
}

TEST(EndToEnd, MuteKeepsTheWindowedGameFromOpeningASoundDevice) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    for (const bool mute : {false, true}) {
        TempDir data;
        std::vector<std::string> args = {"--data-dir", data.path.string(), "--steps", "30"};
        if (mute) args.push_back("--mute");
        const RunResult r = RunGame(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("audio: dummy at") != std::string::npos, !mute) << r.err;
        EXPECT_EQ(r.err.find("audio: muted") != std::string::npos, mute) << r.err;
    }
}
