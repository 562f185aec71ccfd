// Start-up costs of the game side: the table check, the whole splash-to-start-screen run, and one
// save of the record.
#include "engine/core/Engine.h"
#include "game/data/OnceData.h"
#include "game/scenes/GameBoot.h"
#include "harness/Scenarios.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

static void BM_CheckTables(benchmark::State& state) {
    for (auto _ : state) {
        bb::Resources resources(BRAWLBOX_ASSETS_DIR); // a fresh cache: files read and parsed each time
        GameBoot::CheckTables(resources);
    }
}
BENCHMARK(BM_CheckTables)->Unit(benchmark::kMicrosecond);

static void BM_BootToStartScreen(benchmark::State& state) {
    for (auto _ : state) {
        auto engine = Scenarios::NewEngine(BRAWLBOX_ASSETS_DIR, {});
        benchmark::DoNotOptimize(Scenarios::RunToStartScreen(*engine));
    }
}
BENCHMARK(BM_BootToStartScreen)->Unit(benchmark::kMicrosecond);

static void BM_SaveRecord(benchmark::State& state) {
    auto engine = Scenarios::NewEngine(BRAWLBOX_ASSETS_DIR, {});
    OnceData& store = OnceData::Instance();
    store.Init();
    int gold = 0;
    for (auto _ : state) {
        store._SaveData.mGold = ++gold; // a changed record, so the store really writes it
        store.Save();
    }
}
BENCHMARK(BM_SaveRecord);

// The same with the preference file on disk: every save is a synced temp file and a rename.
static void BM_SaveRecordToDisk(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bbbenchXXXXXX").string();
    const std::filesystem::path dir = ::mkdtemp(pattern.data());
    {
        auto engine = Scenarios::NewEngine(BRAWLBOX_ASSETS_DIR, dir);
        OnceData& store = OnceData::Instance();
        store.Init();
        int gold = 0;
        for (auto _ : state) {
            store._SaveData.mGold = ++gold;
            store.Save();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveRecordToDisk)->Unit(benchmark::kMicrosecond);
