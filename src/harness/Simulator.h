#pragma once
#include "engine/core/PointerEvent.h"
#include "harness/SimulationRun.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bb {
class Engine;
}

// Whole matches headless: the player's camp played by the player bot through the touch path, the
// opponent by its AI. Each match runs from the pairing set-up to the wall's end and the scene is
// reloaded between matches, as the game does after the result screen. The save record's Level is
// kept at 3 or more (no tutorial); trophies are left alone, so every match is at the same stage.
class Simulator {
public:
    using Options = SimulationOptions;
    // What a replay of its matches says played them.
    static constexpr bool kCareer = false;

    struct Match : MatchOutcome {
        double seconds = 0;       // game time from the release of the pause to the wall's end
        int dice[2] = {0, 0};     // thrown: player, opponent
        int soldiers[2] = {0, 0}; // spawned, starting armies included: player, opponent
        int touched[2] = {0, 0};  // dice that touched an obstacle: player, opponent
        double contacts = 0;      // touching collider pairs per fixed step while it was played
        uint64_t hash = 0;        // of the state when the match ended
        std::string Line() const;
    };

    explicit Simulator(const Options& options);
    ~Simulator();

    // Plays the next match.
    Match PlayMatch();
    bb::Engine& engine() { return *engine_; }

    // "simulated N matches: W won, L lost, mean M s" (unfinished matches count in neither).
    static std::string Summary(const RunTotals<Match>& totals);
    // Plays `count` matches, printing a line each and the summary. Returns the process exit code.
    static int Main(const Options& options, uint64_t count, std::ostream& out);

    // A hash of what a match leaves behind: clock, draws, wall, every soldier and die.
    static uint64_t StateHash(bb::Engine& engine);

    // The store's contents before the game first read them.
    const std::map<std::string, std::string>& StartSave() const { return startSave_; }

private:
    void ToStartScreen();
    void Step();
    std::map<std::string, std::string> startSave_;
    // The bot's finger; declared first so it outlives the UI system that listens to it.
    bb::PointerInput pointer_;
    std::unique_ptr<bb::Engine> engine_;
    Options options_;
    int played_ = 0;
};
