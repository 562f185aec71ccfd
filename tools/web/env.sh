#!/usr/bin/env bash
# The web build's tool chain: Debian's emscripten, the libraries built from Debian's source packages
# (once, into a cache folder shared by every checkout) and the browser the web tests drive.
# Sourced after tools/setup.sh, which defines BRAWLBOX_ROOT and brawlbox_install_missing.
set -euo pipefail

BRAWLBOX_WEB_PACKAGES=(emscripten binaryen node-acorn dpkg-dev chromium fonts-wqy-microhei python3-fonttools)
# One folder per tool chain and library recipe: a new recipe builds a new prefix beside the old.
BRAWLBOX_WEB_CACHE="${BRAWLBOX_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brawlbox-web}"

brawlbox_web_install() {
  brawlbox_install_missing "${BRAWLBOX_WEB_PACKAGES[@]}"
  # A node that brings its own npm conflicts with Debian's npm package: ask for it only when absent.
  command -v npm >/dev/null || brawlbox_install_missing npm
  # apt-get source needs the source lists beside the binary ones.
  brawlbox_source_lists libsdl2
}

# Debian's emscripten keeps its system libraries in a frozen cache under /usr/share; a config of our
# own points it at a writable copy (it locks and adds to the cache as it links) and gives node the
# module folder where Debian's acorn lives.
brawlbox_web_env() {
  local emroot=/usr/share/emscripten
  local version
  version="$(tr -d "\"\n " < "$emroot/emscripten-version.txt" 2>/dev/null || echo x)"
  BRAWLBOX_EM_HOME="$BRAWLBOX_WEB_CACHE/emscripten-$version"
  if [ ! -f "$BRAWLBOX_EM_HOME/config" ]; then
    echo "brawlbox: copying emscripten's system library cache to $BRAWLBOX_EM_HOME" >&2
    rm -rf "$BRAWLBOX_EM_HOME.tmp" && mkdir -p "$BRAWLBOX_EM_HOME.tmp"
    cp -r "$emroot/cache" "$BRAWLBOX_EM_HOME.tmp/cache"
    rm -f "$BRAWLBOX_EM_HOME.tmp/cache/cache.lock"
    cat >"$BRAWLBOX_EM_HOME.tmp/config" <<EOF
import os
EMSCRIPTEN_ROOT = '$emroot'
LLVM_ROOT = '/usr/bin'
BINARYEN_ROOT = '/usr'
NODE_JS = '$(command -v node)'
CACHE = '$BRAWLBOX_EM_HOME/cache'
FROZEN_CACHE = False
LLVM_ADD_VERSION = '14'
CLANG_ADD_VERSION = '14'
EOF
    rm -rf "$BRAWLBOX_EM_HOME" && mv "$BRAWLBOX_EM_HOME.tmp" "$BRAWLBOX_EM_HOME"
  fi
  export EM_CONFIG="$BRAWLBOX_EM_HOME/config"
  export EM_CACHE="$BRAWLBOX_EM_HOME/cache"
  export NODE_PATH=/usr/share/nodejs
  # Node 20 would fetch() the wasm by path when emscripten runs a tool under node.
  export NODE_OPTIONS="--no-experimental-fetch"
  export PATH="$emroot:$PATH"
}

# The web tests' node modules, pinned, installed from npm once into the cache folder.
BRAWLBOX_WEB_NODE_MODULES=(puppeteer-core@24.43.1 pngjs@7.0.0)
brawlbox_web_node() {
  local dir="$BRAWLBOX_WEB_CACHE/node-$(echo "${BRAWLBOX_WEB_NODE_MODULES[*]}" | sha1sum | cut -c1-10)"
  mkdir -p "$BRAWLBOX_WEB_CACHE"
  exec 8>"$BRAWLBOX_WEB_CACHE/.node.lock"
  flock 8
  if [ ! -f "$dir/.done" ]; then
    echo "brawlbox: installing ${BRAWLBOX_WEB_NODE_MODULES[*]} from npm into $dir" >&2
    mkdir -p "$dir"
    (cd "$dir" && npm install --no-audit --no-fund --silent --prefix "$dir" "${BRAWLBOX_WEB_NODE_MODULES[@]}" >&2)
    touch "$dir/.done"
  fi
  flock -u 8
  export NODE_PATH="$dir/node_modules:/usr/share/nodejs"
}
