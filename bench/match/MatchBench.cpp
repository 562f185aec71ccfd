// Whole simulated matches: the simulator's own loop (player bot against the opponent AI, from the
// pairing set-up to the wall's end, scene reload between matches). Reports wall time per match and
// game seconds simulated per wall second, and the touching collider pairs per fixed step over them.
#include "harness/Simulator.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SimulatedMatch(benchmark::State& state) {
    Simulator::Options options;
    options.assets = BRAWLBOX_ASSETS_DIR;
    options.seed = static_cast<uint64_t>(state.range(0));
    Simulator sim(options);
    double gameSeconds = 0, contacts = 0;
    int matches = 0;
    for (auto _ : state) {
        const Simulator::Match m = sim.PlayMatch();
        gameSeconds += m.seconds;
        contacts += m.contacts * m.seconds;
        ++matches;
        benchmark::DoNotOptimize(m.hash);
    }
    state.counters["game_s_per_match"] = benchmark::Counter(gameSeconds / matches);
    // A behaviour change in the physics shows here first: how many collider pairs touch per step.
    state.counters["contacts_per_step"] = benchmark::Counter(gameSeconds > 0 ? contacts / gameSeconds : 0);
    state.counters["game_s_per_wall_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
// Real time: the rate is per wall second, which includes waits on the ad stand-in's thread.
BENCHMARK(BM_SimulatedMatch)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
