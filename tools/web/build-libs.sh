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
  # The prefix is named after the recipe (this script and the SDL build's CMakeLists), so changing
  # either builds a fresh one.
  local recipe
  recipe="$(cat "$BRAWLBOX_ROOT/tools/web/build-libs.sh" "$BRAWLBOX_ROOT/tools/web/libs/CMakeLists.txt" |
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
  brawlbox_lib_source() { find "$work" -maxdepth 1 -type d -name "$1" | head -1; }
  # brawlbox_lib_configure NAME SOURCE BUILD cmake-args...: emcmake's configure, quiet unless it fails.
  brawlbox_lib_configure() {
    local name="$1" source="$2" build="$3"
    shift 3
    echo "brawlbox:   $name" >&2
    emcmake cmake -S "$source" -B "$build" "${common[@]}" "$@" >"$build.log" 2>&1 || {
      tail -40 "$build.log" >&2
      return 1
    }
  }
  # brawlbox_lib_build BUILD [targets...]: builds (the named targets only), quiet unless it fails.
  brawlbox_lib_build() {
    local build="$1" targets=()
    shift
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$build" -j "$jobs" "${targets[@]}" >>"$build.log" 2>&1 || {
      tail -40 "$build.log" >&2
      return 1
    }
  }
  # The three libraries build side by side: each one's configure runs its checks one emcc at a
  # time, and the others' compiles fill the cores meanwhile.
  # SDL and SDL_mixer from their sources with SDL's own emscripten configuration (see
  # libs/CMakeLists.txt): without threads (the page runs the game on the browser's main thread),
  # the mixer with its WAV loader only (the game's sounds are WAV files).
  brawlbox_lib_sdl() {
    local sdl mixer
    sdl="$(brawlbox_lib_source 'libsdl2-2*')" mixer="$(brawlbox_lib_source 'libsdl2-mixer-2*')"
    brawlbox_lib_configure "$(basename "$sdl") $(basename "$mixer")" "$BRAWLBOX_ROOT/tools/web/libs" "$work/sdl" \
      -DSDL_SOURCE="$sdl" -DMIXER_SOURCE="$mixer"
    brawlbox_lib_build "$work/sdl"
    cmake --install "$work/sdl" >>"$work/sdl.log" 2>&1
  }
  brawlbox_lib_freetype() {
    local freetype
    freetype="$(brawlbox_lib_source 'freetype-2*')"
    brawlbox_lib_configure "$(basename "$freetype")" "$freetype" "$work/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_PNG=ON \
      -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON
    brawlbox_lib_build "$work/freetype"
    cmake --install "$work/freetype" >>"$work/freetype.log" 2>&1
  }
  # Bullet: the three libraries the game links, each compiled as one unit (a third of the time of
  # file by file), and their headers; the soft-body, inverse-dynamics and Bullet 3 libraries of its
  # default build are not used.
  brawlbox_lib_bullet() {
    local bullet
    bullet="$(brawlbox_lib_source 'bullet-3*')"
    brawlbox_lib_configure "$(basename "$bullet")" "$bullet" "$work/bullet" -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET2_DEMOS=OFF \
      -DBUILD_EXTRAS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF \
      -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_BULLET3=OFF -DUSE_DOUBLE_PRECISION=OFF \
      -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0
    local parts=(LinearMath BulletCollision BulletDynamics)
    brawlbox_lib_build "$work/bullet" "${parts[@]}"
    mkdir -p "$prefix/lib" "$prefix/include/bullet"
    local part
    for part in "${parts[@]}"; do
      cp "$work/bullet/src/$part/lib$part.a" "$prefix/lib/"
      (cd "$bullet/src" && find "$part" -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
    done
    cp "$bullet/src/btBulletCollisionCommon.h" "$bullet/src/btBulletDynamicsCommon.h" "$prefix/include/bullet/"
  }
  local lib pids=() failed=0
  for lib in sdl freetype bullet; do
    (set -e; "brawlbox_lib_$lib") &
    pids+=($!)
  done
  for lib in "${pids[@]}"; do
    wait "$lib" || failed=1
  done
  [ $failed -eq 0 ] || return 1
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
