#!/usr/bin/env bash
# Builds the Release tree and runs every benchmark (or those whose name matches $1), headless.
set -euo pipefail
source "$(dirname "$0")/../tools/setup.sh"
brawlbox_install_missing
brawlbox_build Release -DBRAWLBOX_BENCH=ON >&2
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
status=0
for exe in $(find "$BRAWLBOX_BUILD_DIR/bench" -type f -name 'bench_*' -perm -u+x | sort); do
  name="$(basename "$exe")"
  if [ $# -gt 0 ] && [[ "$name" != *"$1"* ]]; then continue; fi
  echo "== $name"
  "$exe" --benchmark_min_time=0.2 || status=1
done
exit $status
