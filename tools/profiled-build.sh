#!/usr/bin/env bash
# A profile-guided Release tree for the benchmarks, build/profiled: the game and the benchmarks built
# counting, trained on whole simulated matches and battle steps, then built again from the counts
# (about 5 % fewer instructions per match and per battle step than the Release tree, the same
# results). Takes two builds and a training run, so ./play and ./test do not use it.
# Usage: tools/profiled-build.sh   (prints the tree's folder; run its bench/*/bench_* from there)
set -euo pipefail
source "$(dirname "$0")/setup.sh"
brawlbox_install_missing
bullet=""
brawlbox_bullet_source && bullet="$BRAWLBOX_BULLET_SRC"
dir="$BRAWLBOX_ROOT/build/profiled"
jobs="${BRAWLBOX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
targets=(brawlbox bench_battle bench_match brawlbox_assets brawlbox_sounds brawlbox_font)
cmake -S "$BRAWLBOX_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRAWLBOX_BENCH=ON \
  -DBRAWLBOX_BULLET_SOURCE="$bullet" -DBRAWLBOX_PROFILE=generate >/dev/null
cmake --build "$dir" -j "$jobs" --target "${targets[@]}" >&2
# Fresh counts for every training: old ones would add up.
find "$dir" -name '*.gcda' -delete
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
echo "brawlbox: training the profiled build" >&2
(
  cd "$dir"
  export HOME="$home" XDG_DATA_HOME="$home/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
  src/app/brawlbox --headless --simulate 3 --seed 1 >/dev/null
  bench/battle/bench_battle --benchmark_filter='BM_BattleStep/soldiers:(200|800)$' --benchmark_min_time=0.2 >/dev/null
)
cmake "$dir" -DBRAWLBOX_PROFILE=use >/dev/null
cmake --build "$dir" -j "$jobs" --target "${targets[@]}" >&2
echo "$dir"
