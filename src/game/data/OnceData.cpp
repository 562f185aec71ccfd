/*
 * Holds the game's tables, the sound and vibration switches and the player's save record in one
 * engine component. Instance finds or creates that component, and Init then fills it: switches
 * first, tables next, the record last, because Read checks the saved levels against the upgrade
 * table. Save and SaveRecord both normalise a record and write it as JSON under the same
 * preference key.
 */
#include "game/data/OnceData.h"

#include "engine/core/Engine.h"
#include "game/data/TableError.h"
#include "game/data/TableReader.h"

#include <cmath>
#include <stdexcept>

OnceData* OnceData::instance = nullptr;

OnceData& OnceData::Instance() {
    bb::Engine* engine = bb::Engine::Current();
    if (!engine) throw std::logic_error("OnceData::Instance needs a live engine");
    // The cached pointer counts only while it belongs to the current engine and its object is not
    // destroyed; otherwise the engine is searched again.
    if (instance && &instance->engine() == engine && !instance->gameObject().IsDestroyed()) return *instance;
    if (auto* found = engine->FindComponent<OnceData>()) {
        instance = found;
        return *found;
    }
    bb::GameObject* holder = engine->Find("OnceData", true);
    if (!holder) holder = engine->CreateObject("OnceData");
    auto& store = holder->AddComponent<OnceData>();
    instance = &store;
    holder->SetSurvivesLoad(true);
    return store;
}

void OnceData::OnDestroyed() {
    // The cache may already point to another store, which must stay cached when this one goes.
    if (instance == this) instance = nullptr;
}

std::string OnceData::ReadConfig(bb::Resources& resources, const std::string& table) {
    const std::string path = ConfigPath(table);
    try {
        return resources.LoadText(path);
    } catch (const bb::ResourceError& e) {
        // The resource error already starts with the path.
        const std::string what = e.what();
        const std::string prefix = path + ": ";
        // The path is passed separately, so a leading copy of it is cut from the message; rfind
        // from position 0 is a starts-with test.
        throw TableError(path, what.rfind(prefix, 0) == 0 ? what.substr(prefix.size()) : what);
    }
}

std::string OnceData::GetJson(const std::string& _filed) {
    return ReadConfig(engine().resources(), _filed);
}

// Returns true only for the call that loads the data; once that has succeeded, later calls return
// false and reload nothing.
bool OnceData::Init(bool chinese) {
    if (isInit) return false;
    isInit = true;
    // A missing key reads as "1", so both switches start on, and only a stored "0" turns them off.
    bIsSound = engine().prefs().GetString(kSoundKey, "1") != "0";
    bIsVibrator = engine().prefs().GetString(kVibrationKey, "1") != "0";
    // The listener runs before the tables and the record are loaded, so it must not depend on
    // them.
    if (SoundSwitchListener()) SoundSwitchListener()();
    const std::string stageTable = chinese ? "StageDate_zh" : "StageDate";
    try {
        _enemyUpdates = TableReader::EnemyUpdates(ConfigPath("EnemyUpdate"), GetJson("EnemyUpdate"));
        _StageDates = TableReader::StageDates(ConfigPath(stageTable), GetJson(stageTable));
        _shopDate = TableReader::ShopDates(ConfigPath("ShopDate"), GetJson("ShopDate"));
        _NameInfo = TableReader::NameInfos(ConfigPath("NameInfo"), GetJson("NameInfo"));
    } catch (...) {
        // A store without its tables must not pass for an initialised one.
        isInit = false;
        throw;
    }
    _SaveData = ReqData{};
    Read();
    return true;
}

void OnceData::SetSound(bool on) {
    bIsSound = on;
    engine().prefs().SetString(kSoundKey, on ? "1" : "0");
    if (SoundSwitchListener()) SoundSwitchListener()();
}

// One listener is shared by all stores and outlives them. Returning a reference lets OnSoundSwitch
// replace it, and an empty function turns the notice off.
std::function<void()>& OnceData::SoundSwitchListener() {
    static std::function<void()> listener;
    return listener;
}

void OnceData::OnSoundSwitch(std::function<void()> listener) {
    SoundSwitchListener() = std::move(listener);
}

void OnceData::SetVibrator(bool on) {
    bIsVibrator = on;
    engine().prefs().SetString(kVibrationKey, on ? "1" : "0");
}

void OnceData::WriteFirstRun() {
    _SaveData.mGold = 0;
    _SaveData.mTrophy = 0;
    _SaveData.myPlayerName = "Player";
    _SaveData.ArrShopEnemy[0] = 3;
    Save();
}

void OnceData::Read() {
    bb::PreferenceStore& prefs = engine().prefs();
    // A first run writes its starting record and then reads it back below, taking the same path as
    // an existing save.
    if (!prefs.HasKey(SAVEADDRESS)) WriteFirstRun();

    const std::string stored = prefs.GetString(SAVEADDRESS);
    std::vector<std::string> unusable;
    std::optional<ReqData> record = ReqData::FromJson(stored, &unusable);
    if (!record) {
        // Left as it is, an unreadable record would stop every later start; keep it for rescue.
        const std::string kept = KeepUnusable(stored);
        engine().log().Warning("save record '" + SAVEADDRESS + "' is unreadable; kept under '" + kept +
                               "', starting with a new record");
        _SaveData = ReqData{};
        WriteFirstRun();
        record = ReqData::FromJson(prefs.GetString(SAVEADDRESS));
        if (!record) record = _SaveData; // the store refused the write; play on with the record in memory
        _SaveData = *record;
        return;
    }

    // Levels index the upgrade table without checks later; one past its end would be a crash.
    const int levels = static_cast<int>(_enemyUpdates.size());
    // With 10 upgrade rows, levels 0 to 9 pass, while 10 becomes 0 and its key joins the warning.
    // An empty table skips the check.
    auto checkLevel = [&](int& level, const char* key) {
        if (levels > 0 && (level < 0 || level >= levels)) {
            level = 0;
            unusable.push_back(key);
        }
    };
    checkLevel(record->myStarNumLv, "myStarNumLv");
    checkLevel(record->myStarPowerLv, "myStarPowerLv");

    if (!unusable.empty()) {
        std::string names;
        for (const auto& n : unusable)
            names += (names.empty() ? "" : ", ") + n;
        const std::string kept = KeepUnusable(stored);
        engine().log().Warning("save record '" + SAVEADDRESS + "': " + names +
                               " unusable, read as missing; original kept under '" + kept + "'");
    }
    // Repairs reach memory only; the stored text stays as it was until the next save.
    _SaveData = *record;
}

std::string OnceData::KeepUnusable(const std::string& text) {
    bb::PreferenceStore& prefs = engine().prefs();
    std::string key = BackupKey();
    // Tries the plain key, then ".2", ".3" and so on up to kKeptTexts. When all are taken, the
    // last one is overwritten.
    for (int n = 2; prefs.HasKey(key) && n <= kKeptTexts; ++n)
        key = BackupKey() + "." + std::to_string(n);
    prefs.SetString(key, text.substr(0, kKeptTextBytes));
    return key;
}

double OnceData::RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double rounded = std::round(value); // halves away from zero
    // Halving first picks the even neighbour: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 *
    // round(1.75) = 4.
    if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
    return rounded;
}

void OnceData::Save() {
    // Works on the live record itself, so memory and the stored text agree afterwards.
    Normalise(_SaveData);
    engine().prefs().SetString(SAVEADDRESS, _SaveData.ToJson());
}

// Takes a copy, so neither the caller's record nor _SaveData changes; a later Save writes
// _SaveData over what is stored here.
void OnceData::SaveRecord(ReqData record) {
    Normalise(record);
    engine().prefs().SetString(SAVEADDRESS, record.ToJson());
}

void OnceData::Normalise(ReqData& record) {
    // Rounding comes before the sign test, so 0.5 trophies become 0 and 1.5 become 2.
    record.mTrophy = RoundHalfEven(record.mTrophy);
    // Also catches NaN and infinity, which JSON cannot hold.
    if (!(record.mTrophy > 0) || !std::isfinite(record.mTrophy)) record.mTrophy = 0;
    if (record.mGold <= 0) record.mGold = 0;
}
