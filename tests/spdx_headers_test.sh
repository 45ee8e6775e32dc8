#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/spdx-headers on a small repository of its own: the header goes
# where each language allows (below a first line that must stay first),
# data is left alone, a second run changes nothing, and --check fails while
# a source file lacks the header and passes once it has it.
#   spdx_headers_test.sh SCRIPT
set -euo pipefail
script=$1
repo=$(mktemp -d)
trap 'rm -rf "$repo"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$repo/scripts" "$repo/src" "$repo/web" "$repo/tests/fuzz/corpus/x"
cp "$script" "$repo/scripts/spdx-headers"
printf '#include <cstdio>\n' >"$repo/src/a.cpp"
printf '#!/bin/sh\necho hi\n' >"$repo/src/run"
printf '<!DOCTYPE html>\n<html></html>\n' >"$repo/web/index.html"
printf 'body {}\n' >"$repo/web/page.css"
printf 'x = 1\r\ny = 2\r\n' >"$repo/src/crlf.py"
printf '// SPDX-License-Identifier: MIT\nint x;\n' >"$repo/src/done.h"
printf '{"a": 1}\n' >"$repo/src/data.json"
printf 'int y;\n' >"$repo/tests/fuzz/corpus/x/seed.c"
printf 'just text\n' >"$repo/src/notes"
chmod +x "$repo/src/run"
git -C "$repo" init -q
git -C "$repo" add -A

if "$repo/scripts/spdx-headers" --check 2>"$repo/said"; then fail "--check passed with files lacking the header"; fi
for f in src/a.cpp src/run web/index.html web/page.css src/crlf.py; do
  grep -q "^$f: " "$repo/said" || fail "--check did not name $f: $(cat "$repo/said")"
done
[ "$(grep -c ': no SPDX' "$repo/said")" = 5 ] || fail "--check named other files: $(cat "$repo/said")"
"$repo/scripts/spdx-headers" >/dev/null

expect() {
  [ "$(cat "$repo/$1")" = "$(printf '%b' "$2")" ] || fail "$1 reads: $(cat -A "$repo/$1")"
}
expect src/a.cpp '// SPDX-License-Identifier: MIT\n#include <cstdio>'
expect src/run '#!/bin/sh\n# SPDX-License-Identifier: MIT\necho hi'
expect web/index.html '<!DOCTYPE html>\n<!-- SPDX-License-Identifier: MIT -->\n<html></html>'
expect web/page.css '/* SPDX-License-Identifier: MIT */\nbody {}'
expect src/crlf.py '# SPDX-License-Identifier: MIT\r\nx = 1\r\ny = 2\r'
expect src/done.h '// SPDX-License-Identifier: MIT\nint x;'
expect src/data.json '{"a": 1}'
expect tests/fuzz/corpus/x/seed.c 'int y;'
expect src/notes 'just text'
[ -x "$repo/src/run" ] || fail "src/run lost its execute bit"

before=$(cd "$repo" && git ls-files -z | xargs -0 sha256sum)
"$repo/scripts/spdx-headers" >/dev/null
[ "$before" = "$(cd "$repo" && git ls-files -z | xargs -0 sha256sum)" ] || fail "a second run changed files"
"$repo/scripts/spdx-headers" --check || fail "--check failed after the headers were added"
echo "ok: headers placed per language, data untouched, idempotent, --check"
