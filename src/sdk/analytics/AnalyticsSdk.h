#pragma once
#include "engine/core/Random.h"
#include "engine/core/System.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace bb {
class Log;
class PreferenceStore;
} // namespace bb

namespace bb::sdk {

// The analytics SDK stand-in. Every operation appends one JSON object on its own line to the log
// file: {"t": <unix seconds>, "op": "<operation>", ...arguments}. A line is written with one append
// as it happens, so a crash loses at most the line being written; readers skip a torn last line.
// Thread-safe.
//
// A System only so the engine owns it; the host finds it with engine.GetSystem<AnalyticsSdk>().
class AnalyticsSdk : public bb::System {
public:
    enum class ProfileType { Anonymous, Registered };
    static constexpr const char* kDeviceIdKey = "analytics.device_id";

    class Profile {
    public:
        void SetProfileType(ProfileType type);
        const std::string& Id() const { return id_; }

    private:
        friend class AnalyticsSdk;
        Profile(AnalyticsSdk* sdk, std::string id) : sdk_(sdk), id_(std::move(id)) {}
        AnalyticsSdk* sdk_;
        std::string id_;
    };

    // logFile empty: records are kept in memory only. prefs may be null (the device id then lives
    // for this run only). The device id, made once, comes from a generator of the SDK's own,
    // derived from the game seed.
    AnalyticsSdk(std::filesystem::path logFile, PreferenceStore* prefs, uint64_t gameSeed, Log* log = nullptr);
    ~AnalyticsSdk() override;
    AnalyticsSdk(const AnalyticsSdk&) = delete;
    AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

    // analytics.jsonl beside the preference file, or empty when the store has no file.
    static std::filesystem::path DefaultLogFile(const PreferenceStore& prefs);

    void StartSession(const std::string& appId, const std::string& channel);
    std::string DeviceId();
    Profile SetProfile(const std::string& id);
    void MissionBegin(const std::string& missionId);
    void MissionCompleted(const std::string& missionId);
    void MissionFailed(const std::string& missionId, const std::string& cause);
    void ChargeRequest(const std::string& orderId, const std::string& iapId, double currencyAmount,
                       const std::string& currencyType, double virtualCurrencyAmount, const std::string& paymentType);
    void ChargeSuccess(const std::string& orderId);
    void CustomEvent(const std::string& eventId, const nlohmann::json& parameters);

    // The latest records written this run (at most kKeptRecords), in order, also when there is no
    // file. Older ones are only in the file: a long session's memory stays flat. Nothing in the game
    // reads them back; they let a check look at the last few screens' events (a match writes about
    // nine), so a few dozen matches' worth is plenty. Kept as their lines, a tenth of parsed JSON.
    static constexpr size_t kKeptRecords = 256;
    std::vector<nlohmann::json> Records() const;
    const std::filesystem::path& LogFile() const { return file_; }
    // Unix seconds for "t"; replaceable for tests.
    std::function<int64_t()> clock;

    // The complete records of a log file, in order; lines that are not whole JSON objects (a torn
    // last line after a crash) are skipped.
    static std::vector<nlohmann::json> ReadLog(const std::filesystem::path& file);

private:
    void Write(const std::string& op, nlohmann::json fields);

    std::filesystem::path file_;
    PreferenceStore* prefs_;
    Log* log_;
    mutable std::mutex mutex_;
    std::deque<std::string> records_;
    bb::Random random_;
    std::string deviceId_;
    int fd_ = -1;
};

} // namespace bb::sdk
