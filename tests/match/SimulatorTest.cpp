#include "harness/Simulator.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

namespace {

Simulator::Options Seeded(uint64_t seed) {
    Simulator::Options o;
    o.assets = BRAWLBOX_ASSETS_DIR;
    o.seed = seed;
    return o;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

TEST(Simulator, PlaysWholeMatchesAndPrintsALineEachAndASummary) {
    std::ostringstream out;
    ASSERT_EQ(Simulator::Main(Seeded(3), 3, out), 0);
    const auto lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 4u) << out.str();
    const std::regex match(
        R"(match (\d+): (won|lost) in (\d+\.\d\d) s, dice (\d+)/(\d+), soldiers (\d+)/(\d+), hash [0-9a-f]{16})");
    int won = 0, lost = 0;
    double total = 0;
    for (int i = 0; i < 3; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, match)) << lines[i];
        EXPECT_EQ(std::stoi(m[1]), i + 1);
        (m[2] == "won" ? won : lost)++;
        total += std::stod(m[3]);
        EXPECT_GT(std::stoi(m[4]), 0) << "the bot threw dice";
        EXPECT_GT(std::stoi(m[5]), 0) << "the AI threw dice";
        // Starting armies included: at least the line-up and the opponent's smallest army.
        EXPECT_GT(std::stoi(m[6]), 0);
        EXPECT_GE(std::stoi(m[7]), 3);
    }
    char summary[120];
    std::snprintf(summary, sizeof summary, "simulated 3 matches: %d won, %d lost, mean ", won, lost);
    EXPECT_EQ(lines[3].rfind(summary, 0), 0u) << lines[3];
}

// One simulator at a time: the game's scene objects are reached through process-wide Instance
// fields, so two live games would share them.
std::vector<std::string> PlayTwo(uint64_t seed, uint64_t* finalHash) {
    Simulator sim(Seeded(seed));
    std::vector<std::string> lines;
    for (int i = 0; i < 2; ++i)
        lines.push_back(sim.PlayMatch().Line());
    *finalHash = Simulator::StateHash(sim.engine());
    return lines;
}

TEST(Simulator, SameSeedReplaysTheSameMatchesToTheSameFinalState) {
    uint64_t hashA = 0, hashB = 0, hashOther = 0;
    const auto a = PlayTwo(5, &hashA);
    const auto b = PlayTwo(5, &hashB);
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashA, hashB);
    const auto other = PlayTwo(6, &hashOther);
    EXPECT_NE(other, a) << "the lines follow the seed";
    EXPECT_NE(hashOther, hashA);
}

// At the first stage's difficulty the bot neither always wins nor always loses (it wins most: the
// first stage is meant to be won).
TEST(Simulator, BothOutcomesOccurAtTheFirstStage) {
    Simulator sim(Seeded(1));
    int won = 0, lost = 0;
    for (int i = 0; i < 20; ++i) {
        const Simulator::Match m = sim.PlayMatch();
        ASSERT_TRUE(m.finished) << m.Line();
        (m.won ? won : lost)++;
    }
    EXPECT_GT(won, 0);
    EXPECT_GT(lost, 0);
}

// The row layout treats both camps alike: over matches with the sliding rows, the share of each camp's throws that
// touch an obstacle is within 1.5 times the other's.
TEST(Simulator, BothCampsThrowsTouchTheObstaclesAlike) {
    // The first stage with the rows, wherever the tuned ladder puts it.
    std::ifstream stagesFile(std::string(BRAWLBOX_ASSETS_DIR) + "/Brawlbox/Config/StageDate.json");
    const nlohmann::json stages = nlohmann::json::parse(stagesFile);
    std::vector<double> starts;
    for (const int layout : {2}) // the layout table's row of sliding rows
        for (const auto& row : stages)
            if (row["obstacle"] == layout) {
                starts.push_back(row["number"].get<double>());
                break;
            }
    ASSERT_EQ(starts.size(), 1u);
    for (const double trophies : starts) {
        SCOPED_TRACE(testing::Message() << trophies << " trophies");
        int dice[2] = {0, 0}, touched[2] = {0, 0};
        for (const uint64_t seed : {4, 5}) {
            Simulator::Options o = Seeded(seed);
            o.trophies = trophies;
            o.alwaysObstacles = true;
            Simulator sim(o);
            for (int i = 0; i < 15; ++i) {
                const Simulator::Match m = sim.PlayMatch();
                for (int camp = 0; camp < 2; ++camp) {
                    dice[camp] += m.dice[camp];
                    touched[camp] += m.touched[camp];
                }
            }
        }
        ASSERT_GT(dice[0], 25);
        ASSERT_GT(dice[1], 25);
        const double mine = static_cast<double>(touched[0]) / dice[0];
        const double theirs = static_cast<double>(touched[1]) / dice[1];
        RecordProperty("touched", std::to_string(touched[0]) + "/" + std::to_string(dice[0]) + " vs " +
                                      std::to_string(touched[1]) + "/" + std::to_string(dice[1]));
        EXPECT_GT(touched[0] + touched[1], 0) << "the obstacles are in the way at all";
        EXPECT_LE(mine, 1.5 * theirs);
        EXPECT_LE(theirs, 1.5 * mine);
    }
}
