#!/usr/bin/env bash
# Builds the SDK and services tests with ThreadSanitizer into build/tsan and runs them: the ad SDK
# answers from its own thread while the game loop runs, and TSan must find no race.
# Usage: tools/tsan.sh [gtest filter]     (about two minutes for a first build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build/tsan"
# GCC's -Wmaybe-uninitialized misfires on std::variant moves under -fsanitize=thread at -O2; src
# builds with -Werror, so that one warning is off in this tree only. -Og -g1, as in the ASan tree:
# quick to build, and a report still names functions, files and lines.
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAWLBOX_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-Og -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-Og -g1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized" \
  -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$dir" -j "${BRAWLBOX_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target test_sdk test_services brawlbox_assets brawlbox_sounds
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}"
filter="${1:-*}"
"$dir/tests/sdk/test_sdk" --gtest_filter="$filter"
"$dir/tests/services/test_services" --gtest_filter="$filter"
echo "tsan: no data race reported"
