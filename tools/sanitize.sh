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
if [ ! -f "$dir/CMakeCache.txt" ]; then
  # -O1: the sanitizers' usual level, fast to build and still quick to run.
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DBRAWLBOX_SANITIZE=ON -DBRAWLBOX_BENCH=OFF >/dev/null
fi
cmake --build "$dir" -j "$jobs"
cd "$dir"
args=()
[ $# -gt 0 ] && args=(-R "$1")
ctest --output-on-failure -j "$jobs" --timeout 600 "${args[@]}"
