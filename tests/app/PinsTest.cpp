// Determinism pins: fixed seeds print fixed, written-down lines. A refactor or speed change must keep
// them; a change of behaviour on purpose updates them in the same commit and says why.
#include "../support/GameRun.h"
#include "../support/TempFiles.h"

#include <array>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::ReadFile;

std::vector<std::string> PinLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

struct Pin {
    const char* name;
    // As the README writes the command, after "brawlbox "; a "D" argument is a fresh data folder.
    const char* command;
    std::vector<std::string> lines;
};

const std::vector<Pin>& Pins() {
    static const std::vector<Pin> pins = {
        {"Simulate5",
         "--headless --simulate 5 --seed 1",
         {
             "match 1: won in 177.44 s, dice 36/36, soldiers 158/127, hash 3143011d20286d62",
             "match 2: won in 209.52 s, dice 42/42, soldiers 142/159, hash 89bd3b52c5e10274",
             "match 3: lost in 356.94 s, dice 71/71, soldiers 257/268, hash dac56dfe805aeecd",
             "match 4: won in 40.92 s, dice 8/8, soldiers 47/29, hash b15f25334ba48b6b",
             "match 5: lost in 250.06 s, dice 50/50, soldiers 179/216, hash da3b088abc7dfebd",
             "simulated 5 matches: 3 won, 2 lost, mean 206.98 s",
         }},
        {"Career6",
         "--headless --simulate 6 --career --seed 1 --data-dir D",
         {
             "match 1: stage 0 (tutorial), won, trophies 5, gold 90, army lv 0, power lv 0, skin 0, hash "
             "55963f4fb05c3b97",
             "match 2: stage 0 (tutorial), won, trophies 6, gold 90, army lv 1, power lv 1, skin 0, hash "
             "2b407d1f98dc3f4b",
             "match 3: stage 0 (tutorial), won, trophies 13, gold 120, army lv 3, power lv 1, skin 0, hash "
             "aaa5da5231aaf1e3",
             "match 4: stage 0, won, trophies 20, gold 130, army lv 3, power lv 2, skin 0, hash af497cc7b7150105",
             "match 5: stage 1, won, trophies 27, gold 120, army lv 4, power lv 2, skin 0, hash 2212e8e2ec97dca0",
             "match 6: stage 1, won, trophies 34, gold 100, army lv 4, power lv 3, skin 0, hash 1e599ccdfb9e1683",
             "career 6 matches: 6 won, 0 lost, trophies 34, gold 100",
         }},
        {"StatusLine",
         "--headless --steps 300",
         {
             "scene=BrawlboxScene steps=300 menu=Start gold=0 trophies=0 level=0 hash=be0c58a3dc56f188",
         }},
    };
    return pins;
}

// Runs the game in its sandbox; a "D" argument becomes a data folder inside it. Returns stdout.
std::string RunPinned(const std::string& command) {
    testsupport::GameSandbox sandbox;
    std::vector<std::string> args = {"--assets", BRAWLBOX_ASSETS_DIR};
    std::istringstream words(command);
    for (std::string w; words >> w;)
        args.push_back(w == "D" ? (sandbox.Root() / "data").string() : w);
    const testsupport::GameRun r = sandbox.Run(args);
    EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.err;
    return r.out;
}

// The fenced block after the README paragraph that starts with "`brawlbox <command>`".
std::vector<std::string> ReadmeSample(const std::string& command) {
    const std::string readme = ReadFile(fs::path(BRAWLBOX_SOURCE_DIR) / "README.md");
    const size_t at = readme.find("`brawlbox " + command + "`");
    if (at == std::string::npos) return {};
    const size_t open = readme.find("```\n", at);
    if (open == std::string::npos) return {};
    const size_t close = readme.find("\n```", open + 4);
    if (close == std::string::npos) return {};
    return PinLines(readme.substr(open + 4, close - open - 4));
}

void PrintTo(const Pin& pin, std::ostream* os) {
    *os << "brawlbox " << pin.command;
}

class Pinned : public testing::TestWithParam<Pin> {};

// One run checked against both the pin and the README's sample (ctest runs each test on its own).
TEST_P(Pinned, PrintsThePinnedLinesAndTheReadmeSample) {
    const std::vector<std::string> out = PinLines(RunPinned(GetParam().command));
    EXPECT_EQ(out, GetParam().lines);
    const std::vector<std::string> sample = ReadmeSample(GetParam().command);
    ASSERT_FALSE(sample.empty()) << "README has no sample for `brawlbox " << GetParam().command << "`";
    EXPECT_EQ(sample, out) << "README's sample is not what the program prints";
}

TEST(Readme, CommandLineIsTheHelpText) {
    std::vector<std::string> help = PinLines(RunPinned("--help"));
    EXPECT_EQ(ReadmeSample("--help"), help);
}

INSTANTIATE_TEST_SUITE_P(Seeded, Pinned, testing::ValuesIn(Pins()),
                         [](const testing::TestParamInfo<Pin>& info) { return std::string(info.param.name); });

} // namespace
