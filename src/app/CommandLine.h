#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Everything the command line can set. A new flag is a field here and a row in CommandLine::Flags().
struct AppOptions {
    bool help = false;
    bool headless = false;
    uint64_t seed = 1;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> assetsDir;
    std::optional<bool> chinese;
    std::optional<uint64_t> steps;
    std::optional<uint64_t> simulate; // headless: play this many matches with the player bot
    bool career = false;              // with simulate: through the screens, from the stored record
    std::optional<std::string> show;  // a prepared screen (start, pairing, match, win, ...)
    bool mute = false;
    std::optional<std::string> ads;               // ad stand-in settings "key=value,...", applied over BRAWLBOX_ADS
    bool quickMatch = false;                      // straight from the start screen into a match, no tutorial
    bool bot = false;                             // the player bot plays the player's camp
    std::optional<std::string> botSkill;          // the player bot's skill preset (novice, casual, expert)
    std::optional<std::filesystem::path> balance; // headless: whole careers per skill into a report here
    std::optional<uint64_t> careers;              // with balance: careers per skill
    std::optional<uint64_t> maxMatches;           // with balance: the longest career
    bool botAim = false; // the bot only prints its gestures; a finger outside the game makes them
    std::optional<std::filesystem::path> screenshot; // PNG of the frame at game time `at`, then exit
    std::optional<double> at;                        // seconds of game time, with screenshot
    std::optional<std::pair<int, int>> window;       // window size in pixels, width and height
    std::optional<std::filesystem::path> portraits;  // folder for the skins' portraits, then exit
    std::optional<double> frameRate;                 // windowed: each frame advances exactly 1/N s (no wall clock)
    std::optional<std::filesystem::path> record;     // replay file written as the game runs
    std::optional<std::filesystem::path> replay;
    std::optional<std::filesystem::path>
        replayDir; // simulators: one replay per match in this folder     // replay file played back
};

// Table-driven parser: "--name value" or "--name=value"; a later repeat of a flag wins.
class CommandLine {
public:
    struct Flag {
        std::string name;      // with the leading "--"
        std::string valueName; // empty for a switch that takes no value
        std::string help;
        // Applies the value; returns the fault, or an empty text when it was accepted.
        std::function<std::string(AppOptions&, const std::string& value)> apply;
    };

    struct Result {
        AppOptions options;
        std::string error; // empty when the line was understood and its flags go together
    };

    static const std::vector<Flag>& Flags();
    static Result Parse(const std::vector<std::string>& args);
    static Result Parse(int argc, const char* const* argv);
    // Flags that make no sense together (--screenshot with --headless, --career without --simulate,
    // ...); empty when the options are coherent. Parse reports it too, unless --help was asked for.
    static std::string Incoherence(const AppOptions& options);
    static std::string Usage(std::string_view program = "brawlbox");

    // Whole decimal number without sign; nothing when the text is not one or does not fit.
    static std::optional<uint64_t> ParseCount(std::string_view text);
    // Decimal seconds, 0 or more ("20", "7.5"); nothing otherwise.
    static std::optional<double> ParseSeconds(std::string_view text);
};
