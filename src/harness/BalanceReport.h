#pragma once
#include "game/match/BotSkill.h"
#include "game/scenes/SceneOptions.h"
#include "harness/CareerSimulator.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// The designer's balance report: whole careers through the screens (CareerSimulator) for every
// player-bot skill on several seeds, one process per career so they run side by side, each the
// same for the same seed. Writes into the folder:
//   matches.csv  a row a match (skill, seed, stage, outcome, length, dice, soldiers, gold, faces...)
//   careers.csv  a row a career (matches played, the match that reached the last stage, trophies)
//   balance.csv  a row per stage and skill (tutorial matches left out)
//   report.html  with its PNG plots, drawn by the plotting script from those tables
class BalanceReport {
public:
    struct Options {
        std::filesystem::path assets;
        std::filesystem::path outDir;
        uint64_t seed = 1;            // careers use seeds seed, seed + 1, ... for every skill alike
        int careers = 4;              // per skill
        int maxMatches = 500;         // a career that has not reached the last stage by then stops
        int afterTop = 10;            // matches still played once the last stage is reached
        int jobs = 1;                 // careers played at once
        std::filesystem::path script; // the plotting script; empty: tables only
        // One replay per match in <replayDir>/<skill>-<seed>/match-<n>.replay; empty: none.
        std::filesystem::path replayDir;
        SceneOptions scene;
    };

    // One career's matches.
    struct Career {
        std::string skill;
        uint64_t seed = 0;
        std::vector<CareerSimulator::Match> matches;
        int reachedTop = 0; // the match (from 1) first played at the last stage; 0: never
    };

    struct StageRow {
        std::string skill;
        int stage = 0;
        int matches = 0;
        double winRate = 0;
        double medianSeconds = 0;
        double p90Seconds = 0;
        double dice = 0;     // the player's dice thrown, a match
        double soldiers = 0; // the player's soldiers spawned, a match
        double gold = 0;     // gold earned, a match
        double upgrades = 0; // upgrades bought at this stage, a career that played it
    };

    // Plays one career of `skill` on `seed`; `onMatch` hears of every match played.
    static Career PlayCareer(const Options& options, const BotSkill& skill, uint64_t seed,
                             const std::function<void()>& onMatch = {});
    // Per stage and skill, in the presets' order then by stage.
    static std::vector<StageRow> Summarise(const std::vector<Career>& careers);

    static void WriteMatches(std::ostream& out, const std::vector<Career>& careers, bool header = true);
    static void WriteCareers(std::ostream& out, const std::vector<Career>& careers);
    static void WriteBalance(std::ostream& out, const std::vector<StageRow>& rows);
    // The matches.csv rows back (as WriteMatches writes them).
    static std::vector<Career> ReadMatches(std::istream& in);

    // The whole report; a progress line on `progress`. Returns the process exit code.
    static int Main(const Options& options, std::ostream& progress);
};
