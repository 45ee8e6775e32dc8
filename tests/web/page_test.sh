#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The page in Debian's headless Chromium (page_test.js), driven by
# puppeteer-core (node-modules.sh installs it).
#   page_test.sh WEB_DIR NATIVE_REPLAY MODULES_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web="$1"
replay="$2"
modules="$3"
if [ ! -f "$web/index.html" ]; then
  echo "no $web/index.html: make web builds it"
  exit 1
fi
"$here/node-modules.sh" "$modules"
NODE_PATH="$modules/node_modules" exec node "$here/page_test.js" "$web" "$replay"
