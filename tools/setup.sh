#!/usr/bin/env bash
# Installs the Debian packages the build needs (as root, only the missing ones) and configures and
# builds the given build type into build/<type>. Sourced by ./play and ./test.
set -euo pipefail

BRAWLBOX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BRAWLBOX_PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libbullet-dev libglm-dev nlohmann-json3-dev
  libstb-dev libfreetype-dev fonts-wqy-microhei clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  sox librsvg2-bin xvfb xauth libgl1-mesa-dri libegl1 libegl-mesa0
  python3-matplotlib
)

# brawlbox_install_missing [packages...]: the build's packages unless others are named.
brawlbox_install_missing() {
  local missing=() wanted=("$@")
  [ $# -eq 0 ] && wanted=("${BRAWLBOX_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "brawlbox: installing ${missing[*]}" >&2
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then sudo="sudo"; else
      echo "brawlbox: missing packages (${missing[*]}); run as root or install them" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# brawlbox_source_lists PACKAGE: makes apt-get source work (the deb-src lists beside the binary
# ones) unless PACKAGE's source is already listed.
brawlbox_source_lists() {
  apt-cache showsrc "$1" 2>/dev/null | grep -q '^Package:' && return 0
  local sudo="" sources=/etc/apt/sources.list.d/debian.sources
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if [ -f "$sources" ] && ! grep -q '^Types:.*deb-src' "$sources"; then
    echo "brawlbox: adding deb-src to $sources for Debian's source packages" >&2
    $sudo sed -i 's/^Types: deb$/Types: deb deb-src/' "$sources"
  elif [ -f /etc/apt/sources.list ] && ! grep -q '^deb-src' /etc/apt/sources.list; then
    $sudo sh -c "sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >> /etc/apt/sources.list"
  fi
  $sudo apt-get update -qq
}

# (Already defined when tools/bullet-source.sh runs as a command and sources this file.)
declare -F brawlbox_bullet_source >/dev/null || source "$BRAWLBOX_ROOT/tools/bullet-source.sh"

# brawlbox_build TYPE [extra cmake args...]
brawlbox_build() {
  local type="$1"; shift
  local dir="$BRAWLBOX_ROOT/build/${type,,}"
  # Release compiles Bullet's source into the game (a few per cent faster, the same results); where
  # the source cannot be had, Debian's shared library. BRAWLBOX_BULLET=system asks for the latter.
  if [ "$type" = Release ]; then
    local bullet=""
    if [ "${BRAWLBOX_BULLET:-source}" = source ]; then
      if brawlbox_bullet_source; then
        bullet="$BRAWLBOX_BULLET_SRC"
      else
        echo "brawlbox: no Bullet source; the Release build uses the system's Bullet" >&2
      fi
    fi
    if ! grep -qx "BRAWLBOX_BULLET_SOURCE:PATH=$bullet" "$dir/CMakeCache.txt" 2>/dev/null; then
      set -- "$@" -DBRAWLBOX_BULLET_SOURCE="$bullet"
    fi
  fi
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$BRAWLBOX_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  elif [ $# -gt 0 ]; then
    cmake "$dir" "$@" >/dev/null
  fi
  local jobs
  jobs="${BRAWLBOX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
  cmake --build "$dir" -j "$jobs"
  BRAWLBOX_BUILD_DIR="$dir"
}
