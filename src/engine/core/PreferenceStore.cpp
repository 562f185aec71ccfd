#include "engine/core/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace bb {

std::string PreferenceStore::Serialise(const std::map<std::string, std::string, std::less<>>& values) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : values)
        j[k] = v;
    // Invalid UTF-8 in a value is replaced rather than making the whole write fail.
    return j.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool PreferenceStore::Open(const std::filesystem::path& file, Log* log) {
    log_ = log;
    file_ = file;
    backup_.reset();
    values_.clear();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        if (log_) log_->Warning("preferences: cannot create " + file.parent_path().string() + ": " + ec.message());
        file_.clear();
        return false;
    }
    // A temp file left by a crash mid-write is an unfinished write: the real file is still whole.
    std::filesystem::remove(file.string() + ".tmp", ec);
    if (!std::filesystem::exists(file, ec)) return true;

    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    bool readable = false;
    try {
        const auto j = nlohmann::json::parse(text);
        if (j.is_object()) {
            readable = true;
            for (const auto& [k, v] : j.items()) {
                if (!v.is_string()) {
                    readable = false;
                    break;
                }
                values_.emplace(k, v.get<std::string>());
            }
        }
    } catch (const std::exception&) {
        readable = false;
    }
    if (readable) return true;

    values_.clear();
    std::filesystem::path backup = file.string() + ".bak";
    for (int n = 1; std::filesystem::exists(backup, ec); ++n)
        backup = file.string() + ".bak" + std::to_string(n);
    std::filesystem::rename(file, backup, ec);
    if (ec) {
        if (log_)
            log_->Warning("preferences: " + file.string() +
                          " is unreadable and could not be moved aside: " + ec.message());
    } else {
        backup_ = backup;
        if (log_)
            log_->Warning("preferences: " + file.string() + " is unreadable; kept as " + backup.string() +
                          ", starting with empty preferences");
    }
    return true;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string(fallback) : it->second;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[std::string(key)] = std::string(value);
    Flush();
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    try {
        return std::stoi(it->second);
    } catch (const std::exception&) {
        return fallback;
    }
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    SetString(key, std::to_string(value));
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    try {
        return std::stof(it->second);
    } catch (const std::exception&) {
        return fallback;
    }
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    std::ostringstream ss;
    ss.precision(9);
    ss << value;
    SetString(key, ss.str());
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Flush();
}

void PreferenceStore::DeleteAll() {
    values_.clear();
    Flush();
}

bool PreferenceStore::Flush() {
    if (file_.empty()) return true;
    std::string error;
    if (!WriteFileAtomically(file_, Serialise(values_), &error, faultHook)) {
        if (log_) log_->Error("preferences: " + error);
        return false;
    }
    return true;
}

} // namespace bb
