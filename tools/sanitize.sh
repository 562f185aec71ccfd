#!/usr/bin/env bash
# Builds the whole tree (tests, the app, the portrait step) with AddressSanitizer and
# UndefinedBehaviorSanitizer into build/asan, incrementally, and runs every test there: any report
# fails the run (the tests get the report options and the GL driver's leak suppressions from the
# build, see BRAWLBOX_RUN_ENV). Benchmarks are left out of this tree; they are timed in Release.
# Usage: tools/sanitize.sh [ctest -R regex]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build/asan"
jobs="${BRAWLBOX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# -Og: the instrumented tree compiles in about 60 % of the time it takes at -O1 (the sanitizers'
# checks make GCC's -O1 passes slow on the tests' and the game's templates) and its tests run about
# as fast (within 10 %: most of a windowed test's time is the software GL driver's). -g1: reports
# name functions, files and lines. Configured every time, so a tree made with other flags follows.
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-Og -g1" -DBRAWLBOX_SANITIZE=ON -DBRAWLBOX_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$jobs"
cd "$dir"
args=()
[ $# -gt 0 ] && args=(-R "$1")
ctest --output-on-failure -j "$jobs" --timeout 600 "${args[@]}"
