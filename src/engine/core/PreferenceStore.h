#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bb {

class Log;

// String keys to string values, kept in one JSON file. Every change is written at once and
// atomically (temp file, fsync, rename, fsync of the folder): after a crash the file holds either
// the old or the new text, never a torn one. Only a file read whole that does not parse counts as
// unreadable: it is kept beside as a numbered backup and the store starts empty. A file that cannot
// be read (an I/O error, no permission, not a regular file, over the size cap) is left untouched and
// the store stays in memory.
class PreferenceStore {
public:
    // The store holds a save record and a few settings, a few KB; a file past this is not one of its.
    static constexpr size_t kMaxFileBytes = 1 << 20;

    // Beside the store file; held while a store has the folder open.
    static constexpr const char* kLockFile = "brawlbox.lock";

    PreferenceStore() = default; // in memory only, until Open
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    // Opens (or creates) the store file. Returns false when the folder or the file cannot be used,
    // or another process holds the folder's lock; the store then stays in memory and says so in
    // the log.
    bool Open(const std::filesystem::path& file, Log* log);
    const std::filesystem::path& File() const { return file_; }
    // Where an unreadable file was moved on Open, if it was.
    const std::optional<std::filesystem::path>& Backup() const { return backup_; }

    bool HasKey(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    void SetString(std::string_view key, std::string_view value);
    int GetInt(std::string_view key, int fallback = 0) const;
    void SetInt(std::string_view key, int value);
    float GetFloat(std::string_view key, float fallback = 0) const;
    void SetFloat(std::string_view key, float value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    const std::map<std::string, std::string, std::less<>>& Values() const { return values_; }

    // Writes the file now. Returns false (and logs) when the write failed; the old file is untouched.
    bool Flush();

    // Test seam: called with "written" after the temp file is complete and synced, before the rename.
    // Throwing from it simulates a crash at that point.
    std::function<void(std::string_view stage)> faultHook;

    // The text a file with these values holds.
    static std::string Serialise(const std::map<std::string, std::string, std::less<>>& values);

private:
    void ReleaseLock();
    std::filesystem::path file_;
    std::optional<std::filesystem::path> backup_;
    std::map<std::string, std::string, std::less<>> values_;
    Log* log_ = nullptr;
    int lockFd_ = -1;
};

} // namespace bb
