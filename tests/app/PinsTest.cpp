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

std::vector<std::string> Lines(const std::string& text) {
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
             "match 1: won in 16.18 s, dice 4/3, soldiers 14/12, hash 4df046ab92685efb",
             "match 2: won in 77.82 s, dice 16/15, soldiers 61/62, hash 4a9ebaa1bed7b2de",
             "match 3: won in 27.90 s, dice 6/5, soldiers 23/25, hash 5c419e86593cebbc",
             "match 4: won in 11.80 s, dice 3/2, soldiers 15/12, hash 5912bf528512e3bd",
             "match 5: lost in 33.06 s, dice 7/6, soldiers 20/29, hash 98547276882cf289",
             "simulated 5 matches: 4 won, 1 lost, mean 33.35 s",
         }},
        {"Career6",
         "--headless --simulate 6 --career --seed 1 --data-dir D",
         {
             "match 1: stage 0 (tutorial), won, trophies 5, gold 90, army lv 0, power lv 0, skin 0, hash "
             "3da2945e91e1e991",
             "match 2: stage 0 (tutorial), won, trophies 12, gold 90, army lv 1, power lv 1, skin 0, hash "
             "4140bf4a74e8f407",
             "match 3: stage 0 (tutorial), won, trophies 19, gold 120, army lv 3, power lv 1, skin 0, hash "
             "9337ffd144f1a073",
             "match 4: stage 0, won, trophies 26, gold 130, army lv 3, power lv 2, skin 0, hash ea64133dee3c53ef",
             "match 5: stage 1, won, trophies 33, gold 120, army lv 4, power lv 2, skin 0, hash 41a6b230efcfd501",
             "match 6: stage 1, won, trophies 40, gold 100, army lv 4, power lv 4, skin 0, hash f5410c5a731ed902",
             "career 6 matches: 6 won, 0 lost, trophies 40, gold 100",
         }},
        {"StatusLine",
         "--headless --steps 300",
         {
             "scene=BrawlboxScene steps=300 menu=Start gold=0 trophies=0 level=0 hash=b27fce75bf3fd3b3",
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
    return Lines(readme.substr(open + 4, close - open - 4));
}

void PrintTo(const Pin& pin, std::ostream* os) {
    *os << "brawlbox " << pin.command;
}

class Pinned : public testing::TestWithParam<Pin> {};

// One run checked against both the pin and the README's sample (ctest runs each test on its own).
TEST_P(Pinned, PrintsThePinnedLinesAndTheReadmeSample) {
    const std::vector<std::string> out = Lines(RunPinned(GetParam().command));
    EXPECT_EQ(out, GetParam().lines);
    const std::vector<std::string> sample = ReadmeSample(GetParam().command);
    ASSERT_FALSE(sample.empty()) << "README has no sample for `brawlbox " << GetParam().command << "`";
    EXPECT_EQ(sample, out) << "README's sample is not what the program prints";
}

INSTANTIATE_TEST_SUITE_P(Seeded, Pinned, testing::ValuesIn(Pins()),
                         [](const testing::TestParamInfo<Pin>& info) { return std::string(info.param.name); });

} // namespace
