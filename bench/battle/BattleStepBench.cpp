// Cost of one fixed step of a running battle: both armies press on the centre wall while raiders
// cross into the other half and fight the defenders there, so target seeking, pushing, the wall's
// speed sum, deaths and "-1" texts all run. Fallen soldiers are replaced between steps, outside the
// timing, so the live count stays at the argument.
#include "units/EnemyFixture.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr float kSpacing = 0.7f;
constexpr int kRowsPerHalf = 12;
constexpr int kRaiderEvery = 10; // one soldier in ten starts in the opposing half

class BattleBench {
public:
    explicit BattleBench(int count)
        : perRow_(std::max(8, (count / 2 + kRowsPerHalf - 1) / kRowsPerHalf)),
          battle_(3, std::max(5.0f, perRow_ * kSpacing * 0.5f + 1.0f)) {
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

void BM_BattleStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BattleBench bench(count);
    // Into the thick of it: the fronts have met the wall and the raiders their defenders.
    for (int i = 0; i < 150; ++i) {
        bench.TopUp(count);
        bench.Step();
        bench.Frame();
    }
    for (auto _ : state) {
        bench.Step();
        state.PauseTiming();
        bench.Frame();
        bench.TopUp(count);
        state.ResumeTiming();
    }
    state.counters["live"] = static_cast<double>(bench.Live());
}
// The soldier count is the argument: 50 to 3200, doubling, for the growth exponent.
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
