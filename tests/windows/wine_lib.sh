# SPDX-License-Identifier: MIT
# Sourced by the Windows tests: Debian's Wine in a prefix of the test's own,
# made at the start and removed with everything in it at exit, so no test
# sees another's (or the user's) Windows. Mono and Gecko are never offered.
WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
WINE_HOME=$(mktemp -d)
export WINEPREFIX="$WINE_HOME/prefix"

# Creates the prefix; fails the test when Wine cannot.
start_wine() {
  "$WINE" wineboot -i >"$WINE_HOME/boot.log" 2>&1 || {
    echo "FAIL: Wine could not make its prefix: $(tail -3 "$WINE_HOME/boot.log")"
    exit 1
  }
  "$WINESERVER" -w
}

stop_wine() {
  "$WINESERVER" -k 2>/dev/null || true
  rm -rf "$WINE_HOME"
}

# A Windows path of the prefix as a Linux one: "$(wine_path 'C:\users')".
wine_path() { "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
