// Cost of one fixed step of a running battle: both armies press on the centre wall while raiders
// cross into the other half and fight the defenders there, so target seeking, pushing, the wall's
// speed sum, deaths and "-1" texts all run. Fallen soldiers are replaced between steps, outside the
// timing, so the live count stays at the argument.
//
// BM_BulletFloor is the same crowd on Bullet alone (see BulletFloor.h); BM_BattleOverFloor steps the
// battle and the floor in turn in one run and reports their ratio, so machine noise falls on both.
#include "BulletFloor.h"
#include "engine/physics/PhysicsWorld.h"
#include "units/EnemyFixture.h"

#include <chrono>

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using battle_bench::kRowsPerHalf;
using battle_bench::kSpacing;
constexpr int kRaiderEvery = 10; // one soldier in ten starts in the opposing half

class BattleBench {
public:
    explicit BattleBench(int count) : perRow_(battle_bench::PerRow(count)), battle_(3, battle_bench::MapWide(count)) {
        battle_.game->P_My.mPower = 0.3f;
        battle_.game->P_Then.mPower = 0.3f;
        for (int i = 0; i < count; ++i)
            Spawn(i % 2 == 0);
    }

    // Brings both camps back to their share of the count and keeps the wall off the end zones.
    void TopUp(int count) {
        auto& my = battle_.registry->MyEnemyList;
        auto& then = battle_.registry->ThenEnemyList;
        while (static_cast<int>(my.size()) < (count + 1) / 2)
            Spawn(true);
        while (static_cast<int>(then.size()) < count / 2)
            Spawn(false);
        if (std::fabs(battle_.WallZ()) > 4.0f) battle_.PlaceWall(0.0f);
    }

    void Step() { battle_.engine->FixedStep(); }
    void Frame() { battle_.engine->Frame(bb::Engine::kFixedStep); }
    int TouchingPairs() const { return bb::PhysicsWorld::Get(*battle_.engine).ContactCount(); }
    size_t Live() const { return battle_.registry->MyEnemyList.size() + battle_.registry->ThenEnemyList.size(); }

private:
    void Spawn(bool isMy) {
        const int slot = next_++;
        const int row = (slot / perRow_) % kRowsPerHalf;
        const int column = slot % perRow_;
        const float x = (column - (perRow_ - 1) * 0.5f) * kSpacing;
        // Raiders start just beyond the wall, everybody else in rows from the back of its half.
        const bool raider = slot % kRaiderEvery == 0;
        const float depth = raider ? 2.0f : 9.5f - row * kSpacing;
        const float side = isMy != raider ? -1.0f : 1.0f;
        battle_.Spawn(isMy, {x, 0.0f, side * depth + 0.0f});
    }

    int perRow_;
    soldier_test::Battle battle_;
    int next_ = 0;
};

// Into the thick of it: the fronts have met the wall and the raiders their defenders.
void WarmUp(BattleBench& bench, int count) {
    for (int i = 0; i < 150; ++i) {
        bench.TopUp(count);
        bench.Step();
        bench.Frame();
    }
}

void BM_BattleStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BattleBench bench(count);
    WarmUp(bench, count);
    for (auto _ : state) {
        bench.Step();
        state.PauseTiming();
        bench.Frame();
        bench.TopUp(count);
        state.ResumeTiming();
    }
    state.counters["live"] = static_cast<double>(bench.Live());
    state.counters["pairs"] = bench.TouchingPairs();
}

void BM_BulletFloor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    battle_bench::BulletFloor floor(count);
    for (int i = 0; i < 150; ++i)
        floor.Step();
    for (auto _ : state)
        floor.Step();
    state.counters["pairs"] = floor.TouchingPairs();
}

// Battle step time per iteration; floor_ms and the ratio from the floor stepped right after it.
void BM_BattleOverFloor(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int count = static_cast<int>(state.range(0));
    BattleBench bench(count);
    WarmUp(bench, count);
    battle_bench::BulletFloor floor(count);
    for (int i = 0; i < 150; ++i)
        floor.Step();
    std::vector<double> battle, bullet;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bench.Step();
        const auto t1 = Clock::now();
        floor.Step();
        const auto t2 = Clock::now();
        bench.Frame();
        bench.TopUp(count);
        battle.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        bullet.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        state.SetIterationTime(battle.back() * 1e-3);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double b = median(battle), f = median(bullet);
    state.counters["battle_median_ms"] = b;
    state.counters["floor_median_ms"] = f;
    state.counters["ratio"] = f > 0 ? b / f : 0;
    state.counters["pairs"] = bench.TouchingPairs();
    state.counters["floor_pairs"] = floor.TouchingPairs();
}
// The soldier count is the argument: 50 to 3200, doubling, for the growth exponent.
BENCHMARK(BM_BulletFloor)->Arg(200)->Arg(800)->Arg(3200)->ArgName("soldiers")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleOverFloor)
    ->Arg(200)
    ->Arg(800)
    ->Arg(3200)
    ->ArgName("soldiers")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleStep)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Arg(3200)
    ->ArgName("soldiers")
    ->Unit(benchmark::kMillisecond);

} // namespace
