// Cost of one fixed step of a crowded board: marching capsules pressed against a moving wall, a
// turning obstacle and tumbling dice, with every contact callback delivered.
#include "physics/PhysicsScene.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PhysicsStep(benchmark::State& state) {
    bbtest::PhysicsScene s(7);
    bbtest::Skirmish scene(s, int(state.range(0)), 6, state.range(1) != 0);
    s.Step(300); // the crowds are pressed against the wall and the dice are down
    for (auto _ : state) {
        scene.CreepWall(0.002f);
        s.Step();
    }
    state.counters["bodies"] = double(s.world.BodyCount());
    state.counters["pairs"] = double(s.world.ContactCount());
}
// Arguments: soldier count, and whether soldiers are flat (no gravity, no ground contact).
BENCHMARK(BM_PhysicsStep)
    ->ArgsProduct({{50, 200, 800}, {0, 1}})
    ->ArgNames({"soldiers", "flat"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
