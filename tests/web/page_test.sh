#!/usr/bin/env bash
# The page in Debian's headless Chromium (page_test.js). puppeteer-core comes
# from npm at the version package-lock.json pins, installed by npm ci into the
# build tree; it downloads no browser (it has none to fetch, and install
# scripts are off) and drives /usr/bin/chromium.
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
mkdir -p "$modules"
if ! cmp -s "$here/package-lock.json" "$modules/package-lock.json" || [ ! -d "$modules/node_modules/puppeteer-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$modules/"
  (cd "$modules" && npm ci --prefer-offline --no-audit --no-fund --ignore-scripts --loglevel=error)
fi
NODE_PATH="$modules/node_modules" exec node "$here/page_test.js" "$web" "$replay"
