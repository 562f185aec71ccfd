#!/usr/bin/env bash
# Web version's load and frame times in headless Chromium (software GL), and its sizes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/build.sh"
brawlbox_web_build
brawlbox_web_export "$BRAWLBOX_WEB_OUT/site" 2>/dev/null
brawlbox_web_node
for f in "$BRAWLBOX_WEB_OUT/site"/*; do
  printf '%-14s %9d bytes, %9d gzipped\n' "$(basename "$f")" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
done
printf '%-14s %9d bytes\n' "font subset" "$(stat -c %s "$BRAWLBOX_WEB_OUT/assets/Brawlbox/Font/wqy-microhei.ttf")"
node "$BRAWLBOX_ROOT/bench/web/frames.js" "$BRAWLBOX_WEB_OUT/site"
