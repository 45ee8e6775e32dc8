#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sound through a real sound server: a private PulseAudio with a null sink
# (its own runtime folder), the real game in a real window under Xvfb, a
# chain of two played frame-exactly from a replay script, the sink recorded
# with parec. The chain's clears must be heard at their frames, the second
# higher than the first, the whole run as loud as the replay tool's render of
# it, and between sounds the game's stream must go. Then
# the faults: no device (SDL's dummy driver, a driver that does not exist)
# and the server killed mid-game: the game plays on, says so once however
# often sound is switched on again, and ends with 0 when closed. The game's
# own thread never connects to the server; with few file descriptors sound
# takes none the pictures and the records need.
#
# SOUND_FIGURES=FILE also writes the latency figure there (make bench).
source "$(dirname "$0")/lib.sh"
: "${SHIM:?}" "${REPLAY:?}"
CHECK="$(dirname "$0")/sound_check.py"
SCRIPT="$ROOT/tests/sound/chain_two.script"
tmp=$(mktemp -d)
export XDG_DATA_HOME="$tmp/data"   # the sound setting starts at its defaults
seen_how_to_play

# start_pulse [OPTION...]: the server, with these options of pulseaudio's too.
start_pulse() {
  export XDG_RUNTIME_DIR="$tmp/run" PULSE_RUNTIME_PATH="$tmp/run/pulse"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  HOME="$tmp" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no "$@" \
    -L "module-null-sink sink_name=zumbo_sink rate=48000" -L module-native-protocol-unix \
    --log-target=file:"$tmp/pulse.log" &
  PULSE_PID=$!
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "PulseAudio did not start: $(tail -n 5 "$tmp/pulse.log")"
}

stop_all() {
  [ -n "${RECORD_PID:-}" ] && kill "$RECORD_PID" 2>/dev/null
  [ -n "${PULSE_PID:-}" ] && kill "$PULSE_PID" 2>/dev/null
  cleanup
  [ -n "${KEEP_TMP:-}" ] && echo "kept $tmp" || rm -rf "$tmp"
}

RUNS=0
start_display
trap stop_all EXIT
start_pulse --disable-shm=yes

# Frames of the script's run, frame-exact, with the window's title up first.
run_game() {
  FRAMES="$tmp/frames.${1:-pulseaudio}.$((++RUNS))"
  (cd "$ROOT" && SDL_AUDIODRIVER=${1:-pulseaudio} ZUMBO_KEYS_SCRIPT="$SCRIPT" ZUMBO_FRAMES_OUT="$FRAMES" \
    LD_PRELOAD="$SHIM" exec "$GAME" 2>"$tmp/stderr") &
  GAME_PID=$!
  wait_window
}

no_game_stream() { local streams; streams=$(pactl list sink-inputs short) && [ -z "$streams" ]; }

frames_done() { [ -s "$FRAMES" ] && tail -n 1 "$FRAMES" | awk '{print $2}' || echo 0; }

wait_frames() {
  for _ in $(seq $((${2:-60} * 10))); do
    [ "$(frames_done)" -ge "$1" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended early: $(cat "$tmp/stderr")"
    sleep 0.1
  done
  fail "frame $1 not reached (at $(frames_done))"
}

# 1. The chain of two, heard. A run whose sound the machine's load broke up
# (the check says why) is played once more.
chain_heard() {
  "$CHECK" record zumbo_sink.monitor "$tmp/rec.raw" "$tmp/rec.times" &
  RECORD_PID=$!
  run_game
  wait_frames 900 60
  sleep 0.5  # the last clear rings out into the recording
  # Between its sounds the game keeps no stream open on the server.
  wait_until 20 no_game_stream || fail "the game's sound stream stayed open through the silences"
  kill "$RECORD_PID"; wait "$RECORD_PID" 2>/dev/null || true; RECORD_PID=
  close_expecting_zero "the game with sound"
  [ ! -s "$tmp/stderr" ] || fail "the game said: $(cat "$tmp/stderr")"
  "$CHECK" chain "$tmp/rec.raw" "$tmp/rec.times" "$FRAMES" "$REPLAY" "$SCRIPT" "$ROOT/resource" \
    ${SOUND_FIGURES:+--figures "$SOUND_FIGURES"}
  "$CHECK" level "$tmp/rec.raw" "$tmp/rec.times" "$FRAMES" "$REPLAY" "$SCRIPT"
}
chain_heard || { echo "once more:"; chain_heard; } || fail "the chain was not heard as it should be"

# 2. The server goes away mid-game.
run_game
wait_frames 120 30
kill "$PULSE_PID"; wait "$PULSE_PID" 2>/dev/null || true; PULSE_PID=
before=$(frames_done)
wait_frames $((before + 120)) 30
grep -c . "$tmp/stderr" | grep -qx 1 || fail "expected one line when the server went away: $(cat "$tmp/stderr")"
grep -q "sound" "$tmp/stderr" || fail "the line does not speak of sound: $(cat "$tmp/stderr")"
close_expecting_zero "the game after its sound server went away"

# 3. No device: SDL's dummy driver, and a driver that does not exist. Sound
# switched off and on and the volume keys ask for a device again, which the
# game says nothing more about.
for driver in dummy no_such_driver; do
  run_game "$driver"
  wait_frames 60 30
  press m m minus equal
  wait_frames $(($(frames_done) + 30)) 30
  [ "$(grep -c . "$tmp/stderr")" -eq 1 ] || fail "$driver: expected one line, got: $(cat "$tmp/stderr")"
  close_expecting_zero "the game with the $driver driver"
done

# The server again for what follows, sharing memory with its clients as a
# desktop's does (which costs each client descriptors of its own).
start_pulse
setting() { mkdir -p "$XDG_DATA_HOME/zumbo" && printf 'sound %s\nvolume 7\n' "$1" >"$XDG_DATA_HOME/zumbo/sound"; }

# 4. The game's own thread never talks to the sound server: the sound driver
# starts, and each device opens, on the device thread, whether sound is on
# from the start or switched on in the middle of a run. Each row: the
# setting at the start, then the keys pressed on the title.
while read -r start keys; do
  setting "$start"
  (cd "$ROOT" && exec strace -f -o "$tmp/trace" -e trace=execve,connect "$GAME" 2>"$tmp/stderr") &
  GAME_PID=$!
  wait_title
  press $keys
  talked() { grep -q 'pulse/native' "$tmp/trace"; }
  wait_until 30 talked || fail "sound $start, then $keys: the game never reached the sound server"
  close_expecting_zero "the game under strace, sound $start, then $keys"
  game=$(awk '/execve\(/ { print $1; exit }' "$tmp/trace")  # the game's own thread
  on_game=$(awk -v game="$game" '$1 == game' "$tmp/trace" | grep 'pulse/native' || true)
  [ -z "$on_game" ] || fail "sound $start, then $keys: the game's own thread connected to the server: $on_game"
done <<'ROWS'
on Down Up
off m
ROWS

# 5. Few file descriptors: what the game needs for its pictures and the
# player's files is kept before sound takes any, and sound gets only what is
# left beyond it, or the game plays on silently and says so. Each row: the
# limit (ulimit -n), then what the game says (empty: nothing).
setting on
while read -r limit says; do
  rm -f "$XDG_DATA_HOME/zumbo/records.txt"
  (cd "$ROOT" && ulimit -n "$limit" && exec "$GAME" 2>"$tmp/stderr") &
  GAME_PID=$!
  wait_title
  press Down Up
  play_to_the_end
  close_expecting_zero "the game with $limit descriptors"
  grep -q '^game ' "$XDG_DATA_HOME/zumbo/records.txt" || fail "$limit descriptors: the game was not kept: $(cat "$tmp/stderr")"
  if [ -z "$says" ]; then
    [ ! -s "$tmp/stderr" ] || fail "$limit descriptors: the game said: $(cat "$tmp/stderr")"
  else
    [ "$(grep -c . "$tmp/stderr")" -eq 1 ] && grep -qF "$says" "$tmp/stderr" ||
      fail "$limit descriptors: expected one line of '$says', got: $(cat "$tmp/stderr")"
  fi
done <<'ROWS'
20 too few file descriptors for sound
64
ROWS
echo "ok: a chain of two heard through PulseAudio, the second clear higher; no device and a lost server play on silently; the server met only off the game's thread; few descriptors kept for the pictures and the records"
