# SPDX-License-Identifier: MIT
# Shared by the end-to-end tests: a private Xvfb, the game started in it,
# and small waits. Each test sources this with GAME, CLOSE_WINDOW and ROOT set.
set -euo pipefail

# The game refuses to start while another copy runs for the same user,
# anywhere on the machine. A test must not fail because someone plays, or
# another checkout's tests run, beside it: where the system allows, each test
# runs in a network namespace of its own, which has its own set of the names
# that guard uses (and its own X server sockets, found by their files).
if [ -z "${ZUMBO_E2E_PRIVATE:-}" ] && unshare --user --map-root-user --net true 2>/dev/null; then
  export ZUMBO_E2E_PRIVATE=1
  exec unshare --user --map-root-user --net "$0" "$@"
fi

fail() { echo "FAIL: $*" >&2; exit 1; }

# start_display [WxHxDEPTH]
start_display() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # -noreset: without it the server starts over whenever its last client
  # leaves, and SDL's first look at the display (open, then close) can race
  # the game's real connection into the dying generation: a game then runs
  # with no window anywhere.
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r -t 30 display_number <"$fifo" || fail "Xvfb did not start"
  rm -f "$fifo"
  export DISPLAY=":$display_number"
  # The game keeps records and saved runs in the player's folder: a test's
  # games go to a folder of their own, never into the home of whoever runs it.
  XDG_DATA_HOME=$(mktemp -d)
  export XDG_DATA_HOME
  # A player who has seen How to play: on a first start it opens by itself
  # over the title (how_to_play_test takes the marker away).
  seen_how_to_play
  trap cleanup EXIT
}

seen_how_to_play() { mkdir -p "$XDG_DATA_HOME/zumbo" && : >"$XDG_DATA_HOME/zumbo/welcomed"; }

cleanup() {
  [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  case "${XDG_DATA_HOME:-}" in /tmp/tmp.*) rm -rf "$XDG_DATA_HOME" ;; esac
}

# Starts the game from the repository root; GAME_PID is its process.
start_game() {
  (cd "$ROOT" && exec "$GAME") &
  GAME_PID=$!
}

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds. The limits
# are generous on purpose: a busy machine may take many times longer than a
# quiet one, and a passing test returns as soon as the state is there.
wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Waits for the game's window; WINDOW is its id.
find_window() { WINDOW=$(xdotool search --name '^Zumbo' 2>/dev/null | head -n 1 || true); [ -n "$WINDOW" ]; }
wait_window() {
  wait_until 30 find_window || fail "no window appeared"
}

# The title is white at (20, 580); the game screen there is the background.
screen_is_white() { [ "$(pixel_at 20 580)" = "FFFFFF" ]; }
screen_is_not_white() { ! screen_is_white; }
# Waits for the window and its first title frame.
wait_title() {
  wait_window
  wait_until 30 screen_is_white || fail "the game did not open on the title"
}

# The end of a watched run darkens everything around its panel, even the
# background beside the well, which is never that dark in play.
watch_end_shown() {
  local px
  px=$(pixel_at 580 240)
  [ -n "$px" ] && [ $((16#${px:0:2} + 16#${px:2:2} + 16#${px:4:2})) -lt 24 ]
}

# Waits up to $2 seconds for process $1 to end; its exit code is in EXIT_CODE.
wait_exit() {
  local pid=$1 limit=$2
  for _ in $(seq $((limit * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      set +e
      wait "$pid"
      EXIT_CODE=$?
      set -e
      return 0
    fi
    sleep 0.05
  done
  fail "process $pid still running after ${limit}s"
}

# Closes the window as a player does and expects the game to end with 0.
close_expecting_zero() {
  "$CLOSE_WINDOW" "$WINDOW"
  wait_exit "$GAME_PID" 30
  [ "$EXIT_CODE" -eq 0 ] || fail "$1 ended with $EXIT_CODE"
  GAME_PID=
}

# Sends key presses to the window. The game samples its keys once a frame, so
# a tap that starts and ends between two samples is not a press: each key is
# held for many frames (a busy machine can stretch a frame) and let go as long.
press() {
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
  for key in "$@"; do
    xdotool keydown "$key"
    sleep 0.15
    xdotool keyup "$key"
    sleep 0.15
  done
}

# A hash of the window's picture, or of the part SHOT_CROP (WxH+X+Y) names.
shot() { import -window "$WINDOW" ${SHOT_CROP:+-crop "$SHOT_CROP"} -depth 8 rgb:- 2>/dev/null | md5sum; }

# moves [TRIES]: whether the picture changes within 0.3 s, tried up to TRIES
# times (20): a starved game may skip a few frames without standing still.
moves() {
  local a b
  for _ in $(seq "${1:-20}"); do
    a=$(shot); sleep 0.3; b=$(shot)
    [ "$a" != "$b" ] && return 0
  done
  return 1
}

# settles [SECONDS]: waits until the picture stays the same over SECONDS (1);
# fails after 20 tries.
settles() {
  local a b
  for _ in $(seq 20); do
    a=$(shot); sleep "${1:-1}"; b=$(shot)
    [ "$a" = "$b" ] && return 0
  done
  return 1
}

# Colour of a screen pixel of the window as RRGGBB.
pixel_at() {
  import -window "$WINDOW" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n 1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#'
}

# From the title, starts a game and holds Down until the well is full and
# the title is back.
play_to_the_end() {
  press z
  wait_until 60 screen_is_not_white || fail "no game after Start"
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
  xdotool keydown Down
  # The well fills in well under a minute of game time; a busy machine may
  # stretch that, so the limit is generous.
  wait_until 180 screen_is_white || { xdotool keyup Down; fail "no title within 180 s of holding Down"; }
  xdotool keyup Down
}

# check_copyright FILE: a copyright file in Debian's machine-readable format
# (a header paragraph first; every Files paragraph with Copyright and
# License; every licence it names given in full by a paragraph of its own)
# whose Expat licence is LICENSE's text, word for word.
check_copyright() {
  local problems
  problems=$(awk -v RS= '
    NR == 1 && !/^Format: https:\/\/www\.debian\.org\/doc\/packaging-manuals\/copyright-format\/1\.0\/\n/ {
      print "the first paragraph is not the format header" }
    /^Files:/ {
      if (!/\nCopyright:/) print "a Files paragraph without Copyright"
      if (!match($0, /\nLicense: [^\n]*/)) { print "a Files paragraph without License"; next }
      used[substr($0, RSTART + 10, RLENGTH - 10)] = 1 }
    /^License:/ {
      count = split($0, lines, "\n")
      name = substr(lines[1], 10)
      if (count < 2) print "licence " name " without its text"
      given[name] = 1 }
    END { for (name in used) if (!(name in given)) print "licence " name " named but not given" }
  ' "$1")
  [ -z "$problems" ] || fail "$1: $problems"
  diff <(awk -v RS= '/^License: Expat\n/' "$1" | tail -n +2 | sed 's/^ //; s/^\.$//') \
    <(sed -n '/^Permission is hereby granted/,$p' "$ROOT/LICENSE") >/dev/null ||
    fail "$1: its Expat licence is not LICENSE's text"
}
