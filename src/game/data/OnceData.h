#pragma once
#include "engine/core/Component.h"
#include "game/data/EnemyUpdate.h"
#include "game/data/NameInfo.h"
#include "game/data/ReqData.h"
#include "game/data/ShopDate.h"
#include "game/data/StageDate.h"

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

    // Switches, tables (the stage table in Chinese or not), record. Later calls do nothing. Returns
    // whether this call did it, so the caller can start what starts with the store once a run.
    // Throws TableError for a table the game cannot run with.
    bool Init(bool chinese = true);
    // Loads the record, writing the first-run record first when there is none. A stored text that
    // cannot be used is kept under BackupKey() and reported once in the log.
    void Read();
    // Rounds trophies half to even, clamps gold and trophies at 0, writes the record.
    void Save();
    // Text of "Brawlbox/Config/" + _filed.
    std::string GetJson(const std::string& _filed);

    std::string BackupKey() const { return SAVEADDRESS + ".unreadable"; }

    // Text of a config table; a missing or unreadable resource is a TableError.
    static std::string ReadConfig(bb::Resources& resources, const std::string& table);
    static std::string ConfigPath(const std::string& table) { return "Brawlbox/Config/" + table; }
    // Nearest whole number, halves to the even one.
    static double RoundHalfEven(double value);

    void OnDestroyed() override;

private:
    void WriteFirstRun();
    static OnceData* instance;
};
