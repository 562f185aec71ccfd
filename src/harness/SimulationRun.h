#pragma once
#include "game/match/BotSkill.h"
#include "game/match/MatchHash.h"
#include "game/replay/ReplayFile.h"
#include "game/scenes/SceneOptions.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// What the match and the career simulators share: their options, the outcome every match record
// starts with, the totals of a summary, and the run that prints a line a match (the hashers are the game's,
// MatchHash.h).

struct SimulationOptions {
    std::filesystem::path assets;
    std::filesystem::path dataDir; // empty: the progress stays in memory
    uint64_t seed = 1;
    SceneOptions scene;
    BotSkill skill = BotSkill::Default(); // how the player bot plays
    // Match simulator: trophies every match starts with (so its stage); none: the record's.
    std::optional<double> trophies;
    // Match simulator: every match of a stage with an obstacle layout has its obstacles (else 30 %).
    bool alwaysObstacles = false;
    // A match still running after this many game seconds is stopped and reported unfinished.
    double maxMatchSeconds = 900;
    // With an empty dataDir: the record to start from instead of an empty one (a replay's copy).
    std::map<std::string, std::string> save;
    // Called after every step, with the number of the match under way (a replay's window draws from here).
    std::function<void(int match)> afterStep;
    // One replay per match in this folder (match-<n>.replay), to watch it again with --replay.
    std::filesystem::path replayDir;
};

struct MatchOutcome {
    int index = 0; // from 1
    bool finished = false;
    bool won = false;
    const char* Word() const { return finished ? (won ? "won" : "lost") : "unfinished"; }
};

// The matches of a run as its summary needs them, added up as they are played: a run of thousands
// of matches keeps no list of them, so its memory stays flat.
template <class Match> struct RunTotals {
    size_t matches = 0;
    int won = 0, lost = 0; // unfinished matches count in neither
    double seconds = 0;    // game time of them all
    Match last{};
    void Add(const Match& m) {
        ++matches;
        if (m.finished) (m.won ? won : lost)++;
        seconds += m.seconds;
        last = m;
    }
};

// Plays `count` matches on a new `Sim`, printing each match's Line() and then Sim::Summary. Returns
// the process exit code.
// With a replayDir, each match also leaves its replay there.
template <class Sim> int RunSimulation(const SimulationOptions& options, uint64_t count, std::ostream& out) {
    Sim sim(options);
    replay::Header header;
    if (!options.replayDir.empty()) {
        std::filesystem::create_directories(options.replayDir);
        header = replay::SimulatedRunHeader(options.seed, options.scene.chinese.value_or(true), sim.StartSave(),
                                            Sim::kCareer);
        header.skill = options.skill.name;
    }
    RunTotals<typename Sim::Match> totals;
    for (uint64_t i = 0; i < count; ++i) {
        const auto match = sim.PlayMatch();
        totals.Add(match);
        out << match.Line() << '\n' << std::flush;
        if (!options.replayDir.empty()) {
            header.matches = match.index;
            replay::Writer(options.replayDir / ("match-" + std::to_string(header.matches) + ".replay"), header)
                .Finish(match.hash);
        }
    }
    out << Sim::Summary(totals) << '\n';
    return 0;
}
