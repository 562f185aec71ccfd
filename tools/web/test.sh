#!/usr/bin/env bash
# The web tests: builds the web version (the libraries only the first time) and plays it in
# headless Chromium. Usage: tools/web/test.sh [case...]   (same start match audio video; default all)
#   tools/web/test.sh --build-only   builds the page and fetches the tests' node modules, no tests
#                                    (./test runs this beside its native tests)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/build.sh"
# The tests' node modules come from npm while the game builds (a network wait beside the compiles);
# a failure there shows again, with its message, when the tests ask for them below.
brawlbox_web_install
(brawlbox_web_node) >/dev/null 2>&1 &
node_modules=$!
brawlbox_web_build
brawlbox_web_export "$BRAWLBOX_WEB_OUT/site" 2>/dev/null
wait $node_modules || true
brawlbox_web_node
[ "${1:-}" = --build-only ] && exit 0
started=$SECONDS
node "$BRAWLBOX_ROOT/tests/web/web_test.js" "$BRAWLBOX_WEB_OUT/site" "$BRAWLBOX_BUILD_DIR/src/app/brawlbox" "$@"
echo "brawlbox: web tests took $((SECONDS - started)) s" >&2
