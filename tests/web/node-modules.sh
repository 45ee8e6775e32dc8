#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# puppeteer-core for the page's test and figures, at the version
# package-lock.json pins, installed by npm ci into MODULES_DIR (in the build
# tree) when it is not there yet. It downloads no browser (it has none to
# fetch, and install scripts are off): the scripts drive /usr/bin/chromium.
#   node-modules.sh MODULES_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
modules="$1"
mkdir -p "$modules"
if ! cmp -s "$here/package-lock.json" "$modules/package-lock.json" || [ ! -d "$modules/node_modules/puppeteer-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$modules/"
  (cd "$modules" && npm ci --prefer-offline --no-audit --no-fund --ignore-scripts --loglevel=error)
fi
