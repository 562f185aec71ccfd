#include "engine/core/PreferenceStore.h"

#include "engine/compat/Storage.h"
#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace bb {

namespace {
bool WriteAll(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

std::string PreferenceStore::Serialise(const std::map<std::string, std::string, std::less<>>& values) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : values)
        j[k] = v;
    // Invalid UTF-8 in a value is replaced rather than making the whole write fail.
    return j.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool PreferenceStore::WriteAtomically(const std::filesystem::path& file, std::string_view text,
                                      const std::function<void(std::string_view)>& hook, std::string* error) {
    const std::filesystem::path tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot create " + tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(tmp.c_str());
        if (error) *error = "cannot write " + tmp.string() + ": " + std::strerror(savedErrno);
        return false;
    }
    if (hook) hook("written");
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        if (error) *error = "cannot replace " + file.string() + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself must reach the disk, or a crash could bring back the old name.
    const auto dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    compat::PersistFiles();
    return true;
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
    if (!WriteAtomically(file_, Serialise(values_), faultHook, &error)) {
        if (log_) log_->Error("preferences: " + error);
        return false;
    }
    return true;
}

} // namespace bb
