#include "engine/core/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace bb {

std::string PreferenceStore::Serialise(const std::map<std::string, std::string, std::less<>>& values) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : values)
        j[k] = v;
    // Invalid UTF-8 in a value is replaced rather than making the whole write fail.
    return j.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
}

namespace {
// The whole text of a regular file of at most kMaxFileBytes, or false and why not. Opened without
// blocking, so a FIFO in its place does not hang the start; a link to a device is refused by what
// it is, not read until memory runs out.
bool ReadWhole(const std::filesystem::path& file, std::string& text, std::string& fault) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fault = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        fault = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        fault = "not a regular file";
        ok = false;
    } else if (st.st_size > static_cast<off_t>(PreferenceStore::kMaxFileBytes)) {
        fault = "larger than " + std::to_string(PreferenceStore::kMaxFileBytes) + " bytes";
        ok = false;
    }
    text.clear();
    char buffer[16384];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fault = std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            text.append(buffer, static_cast<size_t>(n));
            if (text.size() > PreferenceStore::kMaxFileBytes) {
                fault = "larger than " + std::to_string(PreferenceStore::kMaxFileBytes) + " bytes";
                ok = false;
            }
        }
    }
    ::close(fd);
    return ok;
}
} // namespace

PreferenceStore::~PreferenceStore() {
    ReleaseLock();
}

void PreferenceStore::ReleaseLock() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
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
    // One writer a folder: a second instance would replace the first's file under it and delete its
    // temporary one. The lock goes with the process, so a crash leaves none behind.
    ReleaseLock();
    const auto lockFile = (file.has_parent_path() ? file.parent_path() : std::filesystem::path(".")) / kLockFile;
    lockFd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A record lock is the process's: stores of one process (tests reopening a file) share it, and
    // another process is refused.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (lockFd_ >= 0 && ::fcntl(lockFd_, F_SETLK, &whole) != 0) {
        const bool held = errno == EACCES || errno == EAGAIN;
        ::close(lockFd_);
        lockFd_ = -1;
        if (held) {
            if (log_)
                log_->Warning("preferences: another instance of the game is using " + lockFile.parent_path().string() +
                              "; progress stays in memory this run");
            file_.clear();
            return false;
        }
    }
    // A temp file left by a crash mid-write is an unfinished write: the real file is still whole.
    std::filesystem::remove(file.string() + ".tmp", ec);
    if (!std::filesystem::exists(file, ec)) return true;

    std::string text, fault;
    if (!ReadWhole(file, text, fault)) {
        // Not the text of an unreadable file: nothing may replace it. The game plays on from memory.
        if (log_)
            log_->Warning("preferences: cannot read " + file.string() + " (" + fault +
                          "); it is left untouched and progress stays in memory this run");
        file_.clear();
        return false;
    }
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
