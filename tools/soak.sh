#!/usr/bin/env bash
# Plays many matches headless in one process (default 5000) and reports its resident memory at the
# first match's end, the median over the run and the end, sampled every second. Not part of ./test.
# Usage: tools/soak.sh [matches]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
brawlbox_install_missing
brawlbox_build Release >/dev/null
matches="${1:-5000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
HOME="$work/home" XDG_DATA_HOME="$work/home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$BRAWLBOX_BUILD_DIR/src/app/brawlbox" --headless --simulate "$matches" --seed 1 --data-dir "$work/data" \
  >"$work/out" 2>"$work/err" &
pid=$!
started=$SECONDS
while kill -0 "$pid" 2>/dev/null; do
  # From the first finished match on: start-up is not the soak.
  if [ ! -s "$work/out" ]; then sleep 0.2; continue; fi
  awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null >>"$work/rss" || true
  sleep 1
done
wait "$pid" || { echo "soak: the game failed" >&2; tail -n 5 "$work/err" >&2; exit 1; }
sort -n "$work/rss" >"$work/sorted"
n=$(wc -l <"$work/sorted")
[ "$n" -gt 0 ] || { echo "soak: the run ended before a sample" >&2; exit 1; }
echo "soak: $matches matches in $((SECONDS - started)) s; $(tail -n 1 "$work/out")"
echo "soak: RSS start $(head -n 1 "$work/rss") KiB, median $(sed -n "$(((n + 1) / 2))p" "$work/sorted") KiB, end $(tail -n 1 "$work/rss") KiB ($n samples)"
