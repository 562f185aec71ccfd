#pragma once
#include "engine/core/PointerEvent.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>

// A replay: what a run started from and every input that reached the game, step by step.
//
// The file is text, one line each: a first line "brawlbox-replay <format>", one line of JSON with
// the header, then one line per fixed step holding the inputs that arrived before that step ran
// (most lines are empty), and at the end "= <lines> <hash>". A line stands for one slice of the
// engine's advance: a fixed step, or a step's time passed while the game was suspended under a
// full-screen ad (input and ad answers still arrive then). Lines are written as the game runs,
// so a run that crashes leaves every whole step but the one it died in; a line without its end is
// dropped on reading.
//
// Inputs on a step line are tokens separated by spaces:
//   d/m/u x,y,id        pointer down, drag, up at window pixels (the UI's coordinates; the size
//                       tokens give the window they are in)
//   s w,h               the window's drawable size changed (the first step line holds the start size)
//   t TEXT | c N,TEXT   committed text, or the input method's composition with its cursor
//   k N                 an editing key (TextInputEvent::Key)
//   a N                 N ad SDK answers were delivered in this step (checked on replay)
// TEXT is percent-encoded UTF-8, so it holds no space or line end.
namespace replay {

inline constexpr int kFormatVersion = 1;
inline constexpr const char* kMagic = "brawlbox-replay";

// The game this build is; a replay of another version is refused (its tables and rules differ).
std::string GameVersion();

struct Header {
    int format = kFormatVersion;
    std::string game;
    uint64_t seed = 1;
    bool chinese = true;
    std::string ads;                         // the ad SDK settings as JSON (AdSdkSettings::ToJson)
    std::map<std::string, std::string> save; // the preference store at the start
    bool quickMatch = false;
    bool bot = false;
    bool fontMetrics = false; // texts were laid out with the font's metrics (a window), not fixed advances
    uint64_t startStep = 0;
    // Who played: "game" (the game's own loop, with the inputs below) or "simulate" (the match
    // simulator, whose only player is its bot: such a file holds no step lines, and `matches` says
    // which of the run's matches it ends with).
    std::string driver = "game";
    int matches = 0;
    bool career = false;
    std::string skill = "casual"; // a simulated run's player-bot preset (BotSkill's name)
};

// The header of a simulated run's replay: the ad settings from the environment, as the run's own
// engine reads them.
Header SimulatedRunHeader(uint64_t seed, bool chinese, const std::map<std::string, std::string>& save, bool career);
// The ad stand-in's settings this process's engines will use, as JSON.
std::string AdSettingsJson();

struct SizeInput {
    glm::vec2 size{0.0f};
};
struct AdAnswers {
    int count = 0;
};
using Input = std::variant<bb::PointerEvent, bb::TextInputEvent, SizeInput, AdAnswers>;
using Step = std::vector<Input>;

struct Recording {
    Header header;
    std::vector<Step> steps;          // steps[i]: the inputs before the run's slice i + 1
    std::optional<uint64_t> endSteps; // slices, from the end line, when the run finished
    std::optional<uint64_t> endHash;
    bool cutShort = false; // no end line: the run stopped without finishing the file
};

// A file that cannot be played: the message is the one line to print.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ReplayError for a missing, foreign, damaged or other-version file. A recording cut in a
// step (or before its end line) reads up to its last whole step.
Recording Read(const std::filesystem::path& file);

std::string HeaderLine(const Header& header);
std::string StepLine(const Step& step);
std::string EndLine(uint64_t steps, uint64_t hash);

// Appends a recording as it happens; every step line goes to the file at once.
class Writer {
public:
    // Throws ReplayError when the file cannot be made.
    Writer(const std::filesystem::path& file, const Header& header);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void WriteStep(const Step& step);
    // The end line: the slices written and the final-state hash.
    void Finish(uint64_t hash);
    uint64_t StepsWritten() const { return steps_; }

private:
    void Put(const std::string& line);
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    uint64_t steps_ = 0;
    bool finished_ = false;
};

} // namespace replay
