#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// What each reader promises of any input. Each returns an empty string when the reader kept its
// contract, else what it broke; an exception escaping a target is a broken contract too.
namespace fuzz {

enum class Verdict { Accepted, Rejected };

struct Outcome {
    Verdict verdict = Verdict::Accepted;
    std::string broken; // empty while the contract holds
};

// A table of the start-up check (`table` is its file name without .json: EnemyUpdate, DiffAI, ...)
// with `text` in place of the shipped one, in a copy of the shipped assets under `scratch`: the
// check passes or throws TableError, one line naming the table.
Outcome Table(const std::filesystem::path& shipped, const std::filesystem::path& scratch, const std::string& table,
              const std::string& text);

// The save record: read or not a record, never throws; a record read is one the game can play and
// writes back unchanged.
Outcome SaveRecord(std::string_view text);

// The preference file: read whole into string values, or moved aside byte for byte with a warning
// and the store started empty; never thrown from.
Outcome PreferenceFile(const std::filesystem::path& scratch, const std::string& bytes);

} // namespace fuzz
