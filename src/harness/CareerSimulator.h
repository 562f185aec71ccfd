#pragma once
#include "engine/core/PointerEvent.h"
#include "harness/SimulationRun.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bb {
class Engine;
class GameObject;
} // namespace bb

// Whole careers headless, through the screens: from the record in the data folder (a new one begins
// with the three tutorial matches), a bot presses the buttons with the pointer as a finger would
// (upgrades and skins by a simple policy, start, the tutorial's close button once it shows, Continue
// x3 and, when its video brings no reward, Continue), the player bot throws the dice, and each
// match ends with the result screen's own reload. Same seed, same careers.
class CareerSimulator {
public:
    // A match still running after maxMatchSeconds is reported unfinished and abandoned.
    using Options = SimulationOptions;
    // What a replay of its matches says played them.
    static constexpr bool kCareer = true;

    struct Match : MatchOutcome {
        int stage = 0; // stage row the match was played at
        bool tutorial = false;
        double trophies = 0; // after the match
        int gold = 0;
        int armyLevel = 0; // upgrade levels the match was played with
        int powerLevel = 0;
        int skin = 0;
        uint64_t hash = 0; // of the save record, the fixed steps and the draws after the match
        // What the balance report reads (not printed in the line).
        double seconds = 0;       // game time from the release of the pause to the wall's end
        int dice[2] = {0, 0};     // thrown: player, opponent
        int soldiers[2] = {0, 0}; // spawned, starting armies included: player, opponent
        std::array<int, 7> faces{};
        int goldEarned = 0;      // paid by the result screen
        bool obstacles = false;  // the match had obstacles
        int touched[2] = {0, 0}; // dice of each camp that touched one
        double contacts = 0;     // touching collider pairs per fixed step while it was played
        std::string Line() const;
    };

    explicit CareerSimulator(const Options& options);
    ~CareerSimulator();

    Match PlayMatch();
    bb::Engine& engine() { return *engine_; }

    // "career N matches: W won, L lost, trophies T, gold G" (the last match's totals).
    static std::string Summary(const RunTotals<Match>& totals);
    // Plays `count` matches, printing a line each and the summary. Returns the process exit code.
    static int Main(const Options& options, uint64_t count, std::ostream& out);

    // A hash of what a career leaves behind: the stored record, the fixed steps and the draws.
    static uint64_t RecordHash(bb::Engine& engine);

    // The store's contents before the game first read them.
    const std::map<std::string, std::string>& StartSave() const { return startSave_; }

private:
    std::map<std::string, std::string> startSave_;
    void Step(int n = 1);
    bool StepUntil(const std::function<bool()>& done, double seconds);
    // A press and release at the middle of the widget, then a step for the UI to handle it.
    void Tap(const bb::GameObject* widget);
    void ToStartScreen();
    void Shop();
    void Upgrade();
    void Result(bool& won, bool& finished);

    // Before the engine: the engine's UI and the player bot hold on to the pointer until they go.
    bb::PointerInput pointer_;
    std::unique_ptr<bb::Engine> engine_;
    Options options_;
    int played_ = 0;
};
