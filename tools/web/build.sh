#!/usr/bin/env bash
# Builds the web version into build/web: the native build first (it assembles the assets and draws
# the portraits), the libraries from Debian's sources (once, see build-libs.sh), the assets with
# the font cut down to the characters the game shows, then the game with emcmake.
# Sourced by ./play --web and the web tests; defines brawlbox_web_build and BRAWLBOX_WEB_OUT.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../setup.sh"
source "$(dirname "${BASH_SOURCE[0]}")/build-libs.sh"

BRAWLBOX_WEB_OUT="$BRAWLBOX_ROOT/build/web"

# The characters the game can show: every text in its tables and screens, and printable ASCII.
brawlbox_web_font() {
  local assets="$1" out="$2"
  local chars="$BRAWLBOX_WEB_OUT/font-chars.txt"
  /usr/bin/python3 - "$BRAWLBOX_ROOT" "$chars" <<'EOF'
import pathlib, sys
root = pathlib.Path(sys.argv[1])
seen = set(chr(c) for c in range(0x20, 0x7f))
for base in ("assets", "src"):
    for p in (root / base).rglob("*"):
        if p.suffix in (".json", ".txt", ".cpp", ".h", ".csv") and p.is_file():
            seen.update(p.read_text(encoding="utf-8", errors="ignore"))
text = "".join(sorted(c for c in seen if c.isprintable() and ord(c) >= 0x20))
pathlib.Path(sys.argv[2]).write_text(text, encoding="utf-8")
EOF
  /usr/bin/python3 -m fontTools.subset /usr/share/fonts/truetype/wqy/wqy-microhei.ttc --font-number=0 --text-file="$chars" \
    --output-file="$out" --layout-features='*' --no-hinting
}

brawlbox_web_build() {
  local started=$SECONDS
  brawlbox_install_missing
  brawlbox_build Release >&2
  local native="$BRAWLBOX_BUILD_DIR"
  brawlbox_web_libs
  mkdir -p "$BRAWLBOX_WEB_OUT"
  # The assets as the native build assembled them, the full font swapped for its subset.
  local assets="$BRAWLBOX_WEB_OUT/assets"
  mkdir -p "$assets"
  cp -a "$native/assets/." "$assets/"
  rm -f "$assets/Brawlbox/Font/wqy-microhei.ttc"
  local font="$assets/Brawlbox/Font/wqy-microhei.ttf"
  if [ ! -f "$font" ] || [ -n "$(find "$BRAWLBOX_ROOT/assets" "$BRAWLBOX_ROOT/src" -newer "$font" -print -quit)" ]; then
    brawlbox_web_font "$assets" "$font"
  fi
  local dir="$BRAWLBOX_WEB_OUT/game"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    emcmake cmake -S "$BRAWLBOX_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBRAWLBOX_WEB_PREFIX="$BRAWLBOX_WEB_PREFIX" -DBRAWLBOX_WEB_ASSETS="$assets" >/dev/null
  elif ! grep -qxF "BRAWLBOX_WEB_PREFIX:UNINITIALIZED=$BRAWLBOX_WEB_PREFIX" "$dir/CMakeCache.txt"; then
    # A new library recipe (or cache folder) made another prefix: the tree follows it.
    cmake "$dir" -DBRAWLBOX_WEB_PREFIX="$BRAWLBOX_WEB_PREFIX" >/dev/null
  fi
  local jobs="${BRAWLBOX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
  cmake --build "$dir" -j "$jobs" >&2
  BRAWLBOX_WEB_PAGE="$dir/src/app"
  echo "brawlbox: web build ready in $((SECONDS - started)) s" >&2
}

# brawlbox_web_export DIR: the page and its files, for any static host (index.html is the page).
brawlbox_web_export() {
  local out="$1"
  mkdir -p "$out"
  cp "$BRAWLBOX_WEB_PAGE/brawlbox.js" "$BRAWLBOX_WEB_PAGE/brawlbox.wasm" "$BRAWLBOX_WEB_PAGE/brawlbox.data" "$out/"
  cp "$BRAWLBOX_WEB_PAGE/brawlbox.html" "$out/index.html"
  echo "brawlbox: the web version is in $out (serve the folder as it is; index.html is the page)" >&2
}
