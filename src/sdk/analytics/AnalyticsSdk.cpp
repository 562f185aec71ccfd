/*
 * Records analytics calls as JSON lines, in a bounded queue in memory and, when a file is open, at
 * the end of that file. The public operations build their arguments and hand them to Write, which
 * stamps, serialises and stores the line. One mutex guards the queue, the file appends and the
 * device id. Failing to open or append to the file is logged and does not stop the recording in
 * memory.
 */
#include "sdk/analytics/AnalyticsSdk.h"

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace bb::sdk {

namespace {

// Scrambles the seed so that neighbouring game seeds give unrelated generators. Each step can be
// inverted on 64 bits, so two different seeds never end up the same; the unsigned wrap-around is
// intended.
uint64_t AnalyticsSplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// One write may take only part of the data, so this goes on from where it stopped. A signal before
// any byte was written means try again; a zero result counts as failure, or the loop could spin
// for ever.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

AnalyticsSdk::AnalyticsSdk(std::filesystem::path logFile, PreferenceStore* prefs, uint64_t gameSeed, Log* log)
    : file_(std::move(logFile)), prefs_(prefs), log_(log),
      random_(AnalyticsSplitMix(gameSeed ^ 0x616E616C79746963ull)) {
    clock = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // With no path fd_ stays -1, which Write and the destructor read as no file.
    if (file_.empty()) return;
    std::error_code ec;
    // A bare file name has no parent to create. An error here is ignored because the open below
    // then fails and reports it.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    // O_APPEND puts each write at the current end of the file, and O_CLOEXEC keeps the descriptor
    // out of programs this process starts.
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        if (log_)
            log_->Warning("analytics: cannot open " + file_.string() + ": " + std::strerror(errno) +
                          "; keeping events in memory");
        return;
    }
    // A torn last line from a crash must stay a line of its own, not swallow the next record.
    std::ifstream in(file_, std::ios::binary | std::ios::ate);
    // Opened at the end, so the position is the size; an empty file has no last byte to look at.
    if (in && in.tellg() > 0) {
        in.seekg(-1, std::ios::end);
        if (in.get() != '\n') WriteAll(fd_, "\n", 1);
    }
}

AnalyticsSdk::~AnalyticsSdk() {
    // Lines reach the system as they are written but are forced to disk only here, so a power cut
    // can lose more than a crash of the process.
    if (fd_ >= 0) {
        ::fsync(fd_);
        ::close(fd_);
    }
}

// An empty result, given to the constructor, selects records in memory only.
std::filesystem::path AnalyticsSdk::DefaultLogFile(const PreferenceStore& prefs) {
    if (prefs.File().empty()) return {};
    return prefs.File().parent_path() / "analytics.jsonl";
}

// The line is built before the lock is taken, which keeps the locked part short. Queue and file
// are then updated under the same lock, so both hold the records in the same order.
void AnalyticsSdk::Write(const std::string& op, nlohmann::json fields) {
    // "t" and "op" first, then the arguments, for a reader's eyes.
    nlohmann::ordered_json line;
    line["t"] = clock ? clock() : 0;
    line["op"] = op;
    // Arguments follow in alphabetical order, as the plain json object sorts its keys. One named
    // "t" or "op" would overwrite the value set above.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        line[it.key()] = it.value();
    // Compact output escapes line breaks inside strings, so a record stays on one line. Invalid
    // UTF-8 is replaced instead of throwing into the game.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    // At the limit the oldest line makes room, so the 257th record pushes out the first.
    if (records_.size() == kKeptRecords) records_.pop_front();
    records_.push_back(text);
    if (fd_ >= 0 && !WriteAll(fd_, text.data(), text.size()) && log_)
        log_->Warning("analytics: cannot append to " + file_.string() + ": " + std::strerror(errno));
}

void AnalyticsSdk::StartSession(const std::string& appId, const std::string& channel) {
    Write("start_session", {{"app_id", appId}, {"channel", channel}});
}

// Tries the cached id, then the stored one, then makes and stores a new one. The lock keeps two
// first callers from making different ids.
std::string AnalyticsSdk::DeviceId() {
    std::lock_guard lock(mutex_);
    if (!deviceId_.empty()) return deviceId_;
    if (prefs_ && prefs_->HasKey(kDeviceIdKey)) return deviceId_ = prefs_->GetString(kDeviceIdKey);
    static const char* digits = "0123456789abcdef";
    // Gives 32 hex digits; the index must stay below 16, the number of digits. Without a stored
    // id, the same game seed gives the same id again.
    for (int i = 0; i < 32; ++i)
        deviceId_ += digits[random_.RangeExclusive(0, 16)];
    if (prefs_) prefs_->SetString(kDeviceIdKey, deviceId_);
    return deviceId_;
}

// The returned handle keeps a plain pointer to this SDK and must not be used after it is gone.
AnalyticsSdk::Profile AnalyticsSdk::SetProfile(const std::string& id) {
    Write("set_profile", {{"profile_id", id}});
    return Profile(this, id);
}

// Adds a second "set_profile" record with the type; the first one is not changed.
void AnalyticsSdk::Profile::SetProfileType(ProfileType type) {
    sdk_->Write("set_profile",
                {{"profile_id", id_}, {"profile_type", type == ProfileType::Anonymous ? "anonymous" : "registered"}});
}

void AnalyticsSdk::MissionBegin(const std::string& missionId) {
    Write("mission_begin", {{"mission_id", missionId}});
}

void AnalyticsSdk::MissionCompleted(const std::string& missionId) {
    Write("mission_complete", {{"mission_id", missionId}});
}

void AnalyticsSdk::MissionFailed(const std::string& missionId, const std::string& cause) {
    Write("mission_failed", {{"mission_id", missionId}, {"cause", cause}});
}

void AnalyticsSdk::ChargeRequest(const std::string& orderId, const std::string& iapId, double currencyAmount,
                                 const std::string& currencyType, double virtualCurrencyAmount,
                                 const std::string& paymentType) {
    Write("charge_request", {{"order_id", orderId},
                             {"iap_id", iapId},
                             {"currency_amount", currencyAmount},
                             {"currency_type", currencyType},
                             {"virtual_currency_amount", virtualCurrencyAmount},
                             {"payment_type", paymentType}});
}

// Carries the order id alone, so the amount has to be found through the charge_request with the
// same order_id.
void AnalyticsSdk::ChargeSuccess(const std::string& orderId) {
    Write("charge_success", {{"order_id", orderId}});
}

// The parameters stay nested under their own key, so their names cannot clash with "t" or "op".
void AnalyticsSdk::CustomEvent(const std::string& eventId, const nlohmann::json& parameters) {
    Write("custom_event", {{"event_id", eventId}, {"parameters", parameters}});
}

// Parses the kept lines afresh on each call while holding the lock, so writers wait meanwhile.
std::vector<nlohmann::json> AnalyticsSdk::Records() const {
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    out.reserve(records_.size());
    for (const auto& line : records_)
        out.push_back(nlohmann::json::parse(line));
    return out;
}

// A missing file gives an empty list. Parsing without exceptions turns a torn line into a value
// that is not an object, and the test for "op" drops it.
std::vector<nlohmann::json> AnalyticsSdk::ReadLog(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        auto record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_object() && record.contains("op")) out.push_back(std::move(record));
    }
    return out;
}

} // namespace bb::sdk
