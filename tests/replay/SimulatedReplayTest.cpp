// The simulator's matches, each written as a replay, play again to the same match.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <sstream>

namespace replay_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> MatchLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("match ", 0) == 0) lines.push_back(line);
    return lines;
}

struct Case {
    const char* name;
    std::vector<std::string> simulate; // after --headless
    std::vector<std::string> replay;   // before --replay FILE
};

TEST(SimulatedReplays, EachMatchPlaysAgainAsItWasSimulated) {
    const std::vector<Case> cases = {
        {"matches", {"--simulate", "3", "--seed", "2"}, {"--headless"}},
        {"career", {"--simulate", "3", "--career", "--seed", "2", "--data-dir", "D"}, {"--headless"}},
        // The player bot's preset is part of the run: a replay must play it again, not the default.
        {"expert career", {"--simulate", "3", "--career", "--seed", "2", "--bot-skill", "expert"}, {"--headless"}},
        // Drawn in a window, frames as fast as they draw: the window changes nothing in the match.
        // Two frames a game second (25 steps each). The window takes the simulator's screen size
        // (its widgets and the bot's finger stay where they were), so each frame costs what a
        // full-size one does: seed 8's second and third matches (59 and 45 s, both won, about 50
        // soldiers a side) draw some 210 frames, where seed 4's 533-s second match drew 1,070.
        {"matches in a window", {"--simulate", "3", "--seed", "8"}, {"--frame-rate", "2", "--mute"}},
    };
    for (const Case& c : cases) {
        testsupport::GameSandbox sandbox;
        const fs::path dir = sandbox.Root() / "replays";
        std::vector<std::string> args = {"--headless"};
        for (const std::string& a : c.simulate)
            args.push_back(a == "D" ? (sandbox.Root() / "career").string() : a);
        args.insert(args.end(), {"--replay-dir", dir.string()});
        const testsupport::GameRun sim = sandbox.Run(args);
        ASSERT_EQ(sim.exitCode, 0) << c.name << ": " << sim.err;
        const std::vector<std::string> simulated = MatchLines(sim.out);
        ASSERT_EQ(simulated.size(), 3u) << c.name << ": " << sim.out;
        for (int k = 2; k <= 3; ++k) {
            const fs::path file = dir / ("match-" + std::to_string(k) + ".replay");
            ASSERT_TRUE(fs::exists(file)) << file;
            std::vector<std::string> replay = c.replay;
            replay.insert(replay.end(), {"--replay", file.string()});
            const testsupport::GameRun run = sandbox.Run(replay);
            ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.out << run.err;
            EXPECT_EQ(MatchLines(run.out), std::vector<std::string>(simulated.begin(), simulated.begin() + k))
                << c.name << ": " << run.out;
            EXPECT_NE(run.out.find("as recorded"), std::string::npos) << c.name << ": " << run.out;
        }
        EXPECT_FALSE(fs::exists(sandbox.DefaultDataDir() / "preferences.json")) << c.name << ": nothing saved";
    }
}

// A surprising career of the balance report can be watched again: each skill's careers leave their
// matches' replays in a folder of their own.
TEST(SimulatedReplays, BalanceCareersLeaveAReplayPerMatch) {
    testsupport::GameSandbox sandbox;
    const fs::path dir = sandbox.Root() / "replays";
    const testsupport::GameRun balance =
        sandbox.Run({"--headless", "--balance", (sandbox.Root() / "report").string(), "--careers", "1", "--max-matches",
                     "3", "--seed", "2", "--replay-dir", dir.string()});
    ASSERT_EQ(balance.exitCode, 0) << balance.err;
    for (const char* skill : {"novice", "casual", "expert"}) {
        const fs::path file = dir / (std::string(skill) + "-2") / "match-3.replay";
        ASSERT_TRUE(fs::exists(file)) << file;
        const testsupport::GameRun run = sandbox.Run({"--headless", "--replay", file.string()});
        EXPECT_EQ(run.exitCode, 0) << skill << ": " << run.out << run.err;
        EXPECT_EQ(MatchLines(run.out).size(), 3u) << skill << ": " << run.out;
        EXPECT_NE(run.out.find("as recorded"), std::string::npos) << skill << ": " << run.out;
    }
}

} // namespace
} // namespace replay_test
