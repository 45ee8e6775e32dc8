#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The page's figures in headless Chromium (web_figures.js) over build/web/
# (make web), puppeteer-core installed into BUILD_DIR by the tests' script.
#   bench/web_figures.sh BUILD_DIR [--figures FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
shift
web="$root/build/web"
if [ ! -f "$web/index.html" ]; then
  echo "web_figures: no $web/index.html: make web builds it" >&2
  exit 1
fi
"$root/tests/web/node-modules.sh" "$build/tests/web-node"
NODE_PATH="$build/tests/web-node/node_modules" exec node "$root/bench/web_figures.js" "$web" "$@"
