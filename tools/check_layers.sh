#!/usr/bin/env bash
# The include rules between the layers, checked from the sources alone (fast, offline):
#  - src/engine includes no game, sdk, harness or app code; game and sdk include no harness or app code;
#  - src/game and src/sdk include no SDL, GL, Bullet, FreeType or stb header: they reach them only
#    through the engine;
#  - inside src/game: data, services, units and match, screens, scenes, each including only those
#    before it (units and match, one level, may use each other);
#  - detail/ headers are private to their library: included as "detail/X.h" (a private include root),
#    never by their full path and never from a public header.
# Usage: check_layers.sh [SRC_DIR] (default: the repository's src). Prints every violation; exit 1 if any.
set -uo pipefail
src="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src}"
faults=0

# Prints "file:line: text" for includes in the given files matching the pattern.
includes() {
    local pattern="$1"; shift
    [ $# -eq 0 ] && return 0
    grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$@" 2>/dev/null
}

report() {
    local rule="$1" hits="$2"
    [ -z "$hits" ] && return 0
    while IFS= read -r hit; do
        echo "layering: ${hit%%:*}:$(cut -d: -f2 <<<"$hit"): $rule"
        faults=$((faults + 1))
    done <<<"$hits"
}

sources() { [ -d "$1" ] && find "$1" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) | sort; }

mapfile -t engine < <(sources "$src/engine")
report "the engine includes game, sdk, harness or app code" "$(includes 'game/|sdk/|harness/|app/' "${engine[@]}")"

mapfile -t above < <(sources "$src/game"; sources "$src/sdk")
report "game and sdk code include no harness or app code (they drive the game from above)" \
    "$(includes 'harness/|app/' "${above[@]}")"
third='SDL[^/]*\.h|SDL2/|epoxy/|GL/|GLES[0-9]*/|KHR/|btBullet|Bullet[A-Za-z]*/|LinearMath/|ft2build\.h|freetype/|FT_|stb_|stb/'
report "game and sdk code reach SDL, GL, Bullet, FreeType and stb only through the engine" \
    "$(includes "$third" "${above[@]}")"

# Inside the game, bottom to top: data, services, then units and match, then screens, then scenes.
game_rule() {
    local folder="$1" above="$2"
    mapfile -t files < <(sources "$src/game/$folder")
    report "game/$folder includes a higher game layer ($above)" "$(includes "game/($above)/" "${files[@]}")"
}
game_rule data 'services|units|match|screens|scenes'
game_rule services 'units|match|screens|scenes'
game_rule units 'screens|scenes'
game_rule match 'screens|scenes'
game_rule screens 'scenes'

mapfile -t all < <(sources "$src")
report "a detail/ header is included by its full path (use \"detail/X.h\" inside its library)" \
    "$(includes '[^<"]*/detail/' "${all[@]}")"

mapfile -t public < <(sources "$src" | grep -E '\.(h|hpp)$' | grep -v '/detail/')
report "a public header includes a detail/ header" "$(includes 'detail/' "${public[@]}")"

if [ "$faults" -gt 0 ]; then
    echo "layering: $faults violation(s)" >&2
    exit 1
fi
echo "layering: ok (${#all[@]} files)"
