/*
 * Feeds one input to a real reader of the game and reports whether it was accepted, rejected, or
 * handled in a way that breaks the reader's promises. Rejecting bad input is a normal outcome; a
 * fault is a non-empty `broken` text or an exception that leaves the function. The table and
 * preference targets work through files in a scratch folder, while the save record is read
 * straight from memory.
 */
#include "FuzzTargets.h"

#include "../support/TempFiles.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Resources.h"
#include "game/data/ReqData.h"
#include "game/data/TableError.h"
#include "game/scenes/GameBoot.h"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace fuzz {

namespace {
// DiffAI and Obstacles live in the Scene folder, other tables in Config.
fs::path TableFile(const fs::path& root, const std::string& table) {
    const bool scene = table == "DiffAI" || table == "Obstacles";
    return root / "Brawlbox" / (scene ? "Scene" : "Config") / (table + ".json");
}
} // namespace

Outcome Table(const fs::path& shipped, const fs::path& scratch, const std::string& table, const std::string& text) {
    // The shipped assets are copied on the first call only; later calls reuse the copy, which is
    // why the table is restored at the end.
    if (!fs::exists(scratch / "Brawlbox")) {
        fs::create_directories(scratch / "Brawlbox");
        fs::copy(shipped / "Brawlbox/Config", scratch / "Brawlbox/Config", fs::copy_options::recursive);
        fs::copy(shipped / "Brawlbox/Scene", scratch / "Brawlbox/Scene", fs::copy_options::recursive);
    }
    const fs::path file = TableFile(scratch, table);
    WriteFile(file, text);
    Outcome out;
    try {
        // A fresh Resources for each input, since it caches text by path and would otherwise hand
        // back the previous mutant.
        bb::Resources resources(scratch);
        GameBoot::CheckTables(resources);
    } catch (const TableError& e) {
        out.verdict = Verdict::Rejected;
        const std::string what = e.what();
        // A line break or "json.exception" means the JSON library's own message came through
        // instead of one written by the game.
        if (what.find('\n') != std::string::npos || what.find("json.exception") != std::string::npos)
            out.broken = "message is not one line of the game's own: " + what;
        else if (what.find("Brawlbox/") != 0)
            out.broken = "message does not start with the table: " + what;
    }
    // Puts the shipped text back so the next input, perhaps for another table, is the only change
    // in the set.
    WriteFile(file, ReadFile(TableFile(shipped, table)));
    return out;
}

Outcome SaveRecord(std::string_view text) {
    std::vector<std::string> bad;
    const auto record = ReqData::FromJson(text, &bad);
    // No record is a valid answer to bad input, so nothing more is checked.
    if (!record) return {Verdict::Rejected, {}};
    for (int v : record->ArrShopEnemy)
        if (v < 0 || v > 3) return {Verdict::Accepted, "a skin state out of 0..3 was read: " + std::to_string(v)};
    std::vector<std::string> badAgain;
    // `bad` is not looked at, as a record may be read from a text with faulty parts. Its own
    // output has no such excuse: reading it again must give an equal record and an empty list.
    const auto again = ReqData::FromJson(record->ToJson(), &badAgain);
    if (!again || !(*again == *record) || !badAgain.empty())
        return {Verdict::Accepted, "the record read does not write back unchanged: " + record->ToJson()};
    return {};
}

Outcome PreferenceFile(const fs::path& scratch, const std::string& bytes) {
    std::error_code ec;
    // Starts from an empty folder, so a file moved aside for an earlier input cannot be taken for
    // this one's.
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch);
    const fs::path file = scratch / "brawlbox.json";
    WriteFile(file, bytes);
    int warnings = 0;
    bb::Log log;
    // The sink counts through a reference and the store is given the log's address, so the
    // counter, the log and the store are declared in that order and destroyed in reverse.
    log.SetSink([&](bb::LogLevel level, std::string_view) { warnings += level == bb::LogLevel::Warning; });
    Outcome out;
    bb::PreferenceStore store;
    if (!store.Open(file, &log)) return {Verdict::Accepted, "a regular file in a usable folder was refused"};
    // A backup means the store judged the text unreadable. The checks then run in order and the
    // first that fails is the one reported.
    if (store.Backup()) {
        out.verdict = Verdict::Rejected;
        if (ReadFile(*store.Backup()) != bytes)
            out.broken = "the unreadable text was not kept byte for byte";
        else if (fs::exists(file))
            out.broken = "an unreadable file was left under the main name";
        else if (!store.Values().empty())
            out.broken = "values were kept from an unreadable file";
        else if (warnings == 0)
            out.broken = "an unreadable file was moved aside without a warning";
        return out;
    }
    if (ReadFile(file) != bytes) return {Verdict::Accepted, "a readable file was changed on open"};
    if (warnings != 0) return {Verdict::Accepted, "a readable file was warned about"};
    // What was read is what the file says.
    const auto j = nlohmann::json::parse(bytes);
    // Equal sizes, together with finding each stored key in the file, rule out both missing and
    // invented entries.
    if (j.size() != store.Values().size()) return {Verdict::Accepted, "not every key of the file was read"};
    // `contains` has to come first, because indexing a const JSON object with an absent key is
    // undefined. A value that is not a string in the file also counts as different.
    for (const auto& [k, v] : store.Values())
        if (!j.contains(k) || j[k] != v) return {Verdict::Accepted, "value of " + k + " differs from the file"};
    return out;
}

} // namespace fuzz
