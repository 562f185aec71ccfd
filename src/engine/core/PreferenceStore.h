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
// the old or the new text, never a torn one. An unreadable file is kept beside as a backup and the
// store starts empty.
class PreferenceStore {
public:
    PreferenceStore() = default; // in memory only, until Open
    // Opens (or creates) the store file. Returns false when the folder cannot be used; the store then
    // stays in memory and says so in the log.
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
    std::filesystem::path file_;
    std::optional<std::filesystem::path> backup_;
    std::map<std::string, std::string, std::less<>> values_;
    Log* log_ = nullptr;
};

} // namespace bb
