#!/usr/bin/env bash
# Debian's source of the installed Bullet (the libbullet-dev version exactly), unpacked once into
# build/bullet-source/, for the Release build to compile into the game (cmake/BulletFromSource.cmake):
# static and optimised with the game's code instead of the shared library's calls through the PLT.
# Same source and no fast-math, so the same floats. Sourced by tools/setup.sh.
# Usage: tools/bullet-source.sh   (prints the src folder on stdout; fails if it cannot be fetched)

# brawlbox_bullet_source: sets BRAWLBOX_BULLET_SRC to the unpacked src folder, fetching it the
# first time (dpkg-dev and the deb-src lists, added to the system's lists where missing).
brawlbox_bullet_source() {
  local version
  version="$(dpkg-query -W -f='${source:Version}' libbullet-dev 2>/dev/null)" || return 1
  local home="$BRAWLBOX_ROOT/build/bullet-source"
  local dir="$home/bullet-${version//[^A-Za-z0-9.+~-]/_}"
  if [ ! -f "$dir/.done" ]; then
    brawlbox_install_missing dpkg-dev || return 1
    brawlbox_source_lists bullet || return 1
    echo "brawlbox: fetching Debian's bullet $version source into $dir (once)" >&2
    rm -rf "$dir" && mkdir -p "$dir/fetch"
    (cd "$dir/fetch" && apt-get source -qq "bullet=$version" >"$dir/apt-source.log" 2>&1) || {
      cat "$dir/apt-source.log" >&2
      return 1
    }
    local unpacked
    unpacked="$(find "$dir/fetch" -mindepth 1 -maxdepth 1 -type d -name 'bullet-*' | head -1)"
    [ -f "$unpacked/src/btBulletDynamicsCommon.h" ] || return 1
    mv "$unpacked/src" "$dir/src" && rm -rf "$dir/fetch"
    touch "$dir/.done"
  fi
  BRAWLBOX_BULLET_SRC="$dir/src"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
  brawlbox_bullet_source
  echo "$BRAWLBOX_BULLET_SRC"
fi
