#pragma once
#include "engine/core/Component.h"
#include "game/data/EnemyUpdate.h"
#include "game/data/NameInfo.h"
#include "game/data/ReqData.h"
#include "game/data/ShopDate.h"
#include "game/data/StageDate.h"

#include <functional>
#include <string>
#include <vector>

namespace bb {
class Resources;
}

// The game data store: balance tables, the live save record and the sound/vibration switches.
// One per process: it lives on its own object that survives scene loads, and Init runs once.
class OnceData : public bb::Component {
public:
    // The live store: the kept one, else one found in the scene, else a new one on a new object
    // "OnceData" (or the existing object of that name) that survives scene loads.
    static OnceData& Instance();

    bool isInit = false;
    std::string SAVEADDRESS = "BrawlboxSave";
    ReqData _SaveData;
    std::vector<EnemyUpdate> _enemyUpdates;
    std::vector<StageDate> _StageDates;
    std::vector<ShopDate> _shopDate;
    std::vector<NameInfo> _NameInfo;
    bool bIsSound = true;
    bool bIsVibrator = true;
    // The switches are kept in the preference store beside the record, not in it: they are the
    // device's settings, not progress.
    static constexpr const char* kSoundKey = "BrawlboxSound";
    static constexpr const char* kVibrationKey = "BrawlboxVibration";
    // Sets and keeps a switch; the sound switch also silences the music.
    void SetSound(bool on);
    void SetVibrator(bool on);
    // Called when the sound switch is read (Init) or set: the audio service, above the store,
    // listens to follow it. One listener; an empty one stops it.
    static void OnSoundSwitch(std::function<void()> listener);

    // Switches (as kept, on when never set), tables (the stage table in Chinese or not), record.
    // Later calls do nothing. Returns whether this call did it, so the caller can start what starts
    // with the store once a run.
    // Throws TableError for a table the game cannot run with.
    bool Init(bool chinese = true);
    // Loads the record, writing the first-run record first when there is none. A stored text that
    // cannot be used is kept under BackupKey() and reported once in the log.
    void Read();
    // Rounds trophies half to even, clamps gold and trophies at 0, writes the record.
    void Save();
    // Writes this record, rounded and clamped as Save does, leaving the live one as it is (a result
    // screen keeps what was won while its count still runs on the live record).
    void SaveRecord(ReqData record);
    // Text of "Brawlbox/Config/" + _filed.
    std::string GetJson(const std::string& _filed);

    std::string BackupKey() const { return SAVEADDRESS + ".unreadable"; }
    // Keeps an unusable stored text for rescue under the first free of BackupKey(), then ".2" to
    // ".9" after it (the ninth is replaced once all are taken), so a later fault never overwrites
    // an earlier one. At most kKeptTextBytes of it are kept, so nine of them stay far inside the
    // store's size cap. Returns the key used.
    std::string KeepUnusable(const std::string& text);
    static constexpr int kKeptTexts = 9;
    static constexpr size_t kKeptTextBytes = 64 * 1024;

    // Text of a config table; a missing or unreadable resource is a TableError.
    static std::string ReadConfig(bb::Resources& resources, const std::string& table);
    static std::string ConfigPath(const std::string& table) { return "Brawlbox/Config/" + table; }
    // Nearest whole number, halves to the even one.
    static double RoundHalfEven(double value);

    void OnDestroyed() override;

private:
    static std::function<void()>& SoundSwitchListener();
    void WriteFirstRun();
    static void Normalise(ReqData& record);
    static OnceData* instance;
};
