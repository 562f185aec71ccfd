#!/usr/bin/env bash
# Plays many matches headless in one process (default 5000) and shows whether its resident memory
# stays flat. RSS is sampled every second together with the number of matches played so far, and
# reported at the first match's end, after the warm-up (the first tenth of the matches: caches,
# pools and the analytics ring fill there), the median and largest value after it, and the end.
# Flat means the end is within a few hundred KiB of the warm-up figure. Not part of ./test.
# Usage: tools/soak.sh [matches]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
brawlbox_install_missing
brawlbox_build Release >/dev/null
matches="${1:-5000}"
[[ "$matches" =~ ^[1-9][0-9]*$ ]] || { echo "usage: tools/soak.sh [matches]" >&2; exit 2; }
warmup=$(((matches + 9) / 10))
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
  played=$(grep -c '^match ' "$work/out" || true)
  if [ "$played" -eq 0 ]; then sleep 0.2; continue; fi
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] && echo "$played $rss" >>"$work/rss"
  sleep 1
done
wait "$pid" || { echo "soak: the game failed" >&2; tail -n 5 "$work/err" >&2; exit 1; }
[ -s "$work/rss" ] || { echo "soak: the run ended before a sample" >&2; exit 1; }
# Samples after the warm-up; a short run that never got past it uses its second half.
awk -v w="$warmup" '$1 >= w {print $2}' "$work/rss" >"$work/after"
[ -s "$work/after" ] || awk '{a[NR] = $2} END {for (i = int(NR / 2) + 1; i <= NR; i++) print a[i]}' "$work/rss" >"$work/after"
sort -n "$work/after" >"$work/sorted"
n=$(wc -l <"$work/sorted")
first=$(head -n 1 "$work/rss" | cut -d' ' -f2)
settled=$(head -n 1 "$work/after")
median=$(sed -n "$(((n + 1) / 2))p" "$work/sorted")
largest=$(tail -n 1 "$work/sorted")
end=$(tail -n 1 "$work/rss" | cut -d' ' -f2)
echo "soak: $matches matches in $((SECONDS - started)) s; $(tail -n 1 "$work/out")"
echo "soak: RSS after the first match $first KiB; after the warm-up ($warmup matches) $settled KiB;" \
  "then median $median KiB, largest $largest KiB, end $end KiB ($n samples);" \
  "end minus warm-up $((end - settled)) KiB"
