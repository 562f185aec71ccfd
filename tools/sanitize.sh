#!/usr/bin/env bash
# Builds the whole tree (tests, the app, the portrait step) with AddressSanitizer and
# UndefinedBehaviorSanitizer into build/asan, incrementally, and runs every test there: any report
# fails the run (the tests get the report options and the GL driver's leak suppressions from the
# build, see BRAWLBOX_RUN_ENV). Benchmarks are left out of this tree; they are timed in Release.
# Usage: tools/sanitize.sh [--build | --run] [ctest -R regex]
#   --build only builds the tree; --run only runs the tests of a tree already built (./test builds
#   it in the background while the Release tests run, then runs its tests).
set -euo pipefail
build=1 run=1
case "${1:-}" in
  --build) run=0; shift ;;
  --run) build=0; shift ;;
esac
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build/asan"
jobs="${BRAWLBOX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# -Og: the instrumented tree compiles in 60-80 % of the time it takes at -O1 (the sanitizers'
# checks make GCC's -O1 passes slow on the tests' and the game's templates) and its tests run about
# 10 % slower (most of a windowed test's time is the software GL driver's). -g1: reports
# name functions, files and lines. Configured every time, so a tree made with other flags follows.
if [ $build = 1 ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
    -DCMAKE_C_FLAGS_DEBUG="-Og -g1" -DBRAWLBOX_SANITIZE=ON -DBRAWLBOX_BENCH=OFF >/dev/null
  cmake --build "$dir" -j "$jobs"
fi
[ $run = 1 ] || exit 0
cd "$dir"
args=()
[ $# -gt 0 ] && args=(-R "$1")
ctest --output-on-failure -j "$jobs" --timeout 600 "${args[@]}"
