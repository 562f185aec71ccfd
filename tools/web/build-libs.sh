#!/usr/bin/env bash
# Builds the game's libraries for the web from Debian's own source packages (emscripten's ports
# would download them) into one prefix, once: a finished prefix is reused by every later build.
# Usage: tools/web/build-libs.sh   (prints the prefix on stdout)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../setup.sh"
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

brawlbox_web_libs() {
  brawlbox_web_install
  brawlbox_web_env
  # The prefix is named after the recipe (the sources and their options), so changing it builds a
  # fresh one.
  local recipe
  recipe="$(grep -E '^ *(lib |-D|local common|apt-get|.*apt-get source)' "$BRAWLBOX_ROOT/tools/web/build-libs.sh" |
    sha1sum | cut -c1-10)"
  BRAWLBOX_WEB_PREFIX="$BRAWLBOX_EM_HOME/libs-$recipe"
  if [ -f "$BRAWLBOX_WEB_PREFIX/.done" ]; then
    return 0
  fi
  # Checkouts share the cache: one builds, the others wait for it and use its prefix.
  exec 9>"$BRAWLBOX_EM_HOME/.libs.lock"
  flock 9
  if [ -f "$BRAWLBOX_WEB_PREFIX/.done" ]; then
    flock -u 9
    return 0
  fi
  local started=$SECONDS
  local work="$BRAWLBOX_EM_HOME/src-$recipe"
  local prefix="$BRAWLBOX_WEB_PREFIX"
  local jobs="${BRAWLBOX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix/include"
  echo "brawlbox: building the web libraries from Debian's sources into $prefix (once)" >&2
  (cd "$work" && apt-get source -qq libsdl2 freetype bullet libsdl2-mixer >/dev/null 2>"$work/apt-source.log") || {
    cat "$work/apt-source.log" >&2
    return 1
  }
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_C_FLAGS=-fwasm-exceptions -DCMAKE_CXX_FLAGS=-fwasm-exceptions)
  lib() { # lib NAME-GLOB cmake-args...
    local dir
    dir="$(find "$work" -maxdepth 1 -type d -name "$1" | head -1)"
    shift
    echo "brawlbox:   $(basename "$dir")" >&2
    emcmake cmake -S "$dir" -B "$dir/build" "${common[@]}" "$@" >"$dir/build.log" 2>&1 &&
      cmake --build "$dir/build" -j "$jobs" >>"$dir/build.log" 2>&1 &&
      cmake --install "$dir/build" >>"$dir/build.log" 2>&1 || {
      tail -40 "$dir/build.log" >&2
      return 1
    }
  }
  # SDL without threads: the page runs the game on the browser's main thread.
  lib 'libsdl2-2*' -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
  lib 'freetype-2*' -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_HARFBUZZ=ON
  lib 'bullet-3*' -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON \
    -DBUILD_BULLET3=OFF -DUSE_DOUBLE_PRECISION=OFF
  # The game's sounds are WAV files: no decoders beyond SDL_mixer's own.
  lib 'libsdl2-mixer-2*' -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_DEPS_SHARED=OFF
  # Header-only libraries: Debian's headers, copied (the system include folder would shadow
  # emscripten's C library).
  cp -r /usr/include/glm /usr/include/nlohmann /usr/include/stb "$prefix/include/"
  rm -rf "$work"
  touch "$prefix/.done"
  flock -u 9
  echo "brawlbox: web libraries built in $((SECONDS - started)) s" >&2
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  brawlbox_web_libs
  echo "$BRAWLBOX_WEB_PREFIX"
fi
