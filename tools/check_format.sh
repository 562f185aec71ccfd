#!/usr/bin/env bash
# Fails when a C++ file under src, tests or bench differs from what clang-format makes of it with the
# root .clang-format (offline, a few seconds). Fix with: clang-format -i FILE...
# Usage: check_format.sh [ROOT] (default: the repository).
set -uo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$format" >/dev/null; then
    echo "format: $format not found (tools/setup.sh installs it)" >&2
    exit 1
fi
cd "$root" || exit 1
mapfile -t files < <(find src tests bench -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) 2>/dev/null | sort)
if ! report="$("$format" --style=file --dry-run --Werror "${files[@]}" 2>&1)"; then
    grep -E '^[^ ].*: (error|warning):' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/format: differs: /'
    echo "format: run clang-format -i on the files above" >&2
    exit 1
fi
echo "format: ok (${#files[@]} files)"
