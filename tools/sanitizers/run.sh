#!/usr/bin/env bash
# Runs one program of the sanitizer build (a test, the game in the portrait step) with the report
# options and the system libraries' leak suppressions. The tests' runs of the game inherit them.
#
# Mesa's software GL driver (with EGL and GL) and the D-Bus library SDL opens are loaded and
# unloaded while a window lives; once unloaded, their leaks have no module name and no suppression
# can name them.
# Preloaded (after the ASan runtime, which must come first) they stay mapped until the leak check,
# where lsan-system-libraries.supp names them. Only those libraries are suppressed, nothing of ours.
# --no-window: a program that opens no window (nor runs the game in one) skips that preload, which
# costs about 60 ms a process; should it open one after all, the driver's leaks fail it loudly.
# Usage: run.sh [--no-window] PROGRAM [ARGS...]
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
preload="$(${CXX:-g++} -print-file-name=libasan.so)"
if [ "${1:-}" = --no-window ]; then
  shift
else
  for lib in /usr/lib/*/dri/swrast_dri.so /usr/lib/*/libEGL.so.1 /usr/lib/*/libEGL_mesa.so.0 /usr/lib/*/libGL.so.1 \
    /usr/lib/*/libdbus-1.so.3; do
    [ -e "$lib" ] && preload+=" $lib"
  done
fi
export LD_PRELOAD="$preload"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$here/lsan-system-libraries.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
exec "$@"
