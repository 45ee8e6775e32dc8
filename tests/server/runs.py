# SPDX-License-Identifier: MIT
"""Saved runs and what zumbo-replay says of them: the reference the server's
stored figures are checked against."""
import json
import subprocess


def script_frames(text):
    """Frames of a run script: one per entry, COUNT for HEX*COUNT."""
    frames = 0
    for line in text.splitlines():
        entry = line.strip()
        if not entry or entry.startswith("#"):
            continue
        frames += int(entry.split("*")[1]) if "*" in entry else 1
    return frames


def saved_run(seed, script_path):
    """A scenario script as the game saves a run: the seed line first."""
    with open(script_path) as f:
        return "# seed %d\n%s" % (seed, f.read())


def replay_games(replay, run_text, tmp):
    """The finished games of a run as zumbo-replay plays it (frames past the
    run's end not played): a list of (score, maxChain, frames), one per game
    that reached game over, and the last frame's object."""
    path = tmp / "replayed.script"
    path.write_text(run_text)
    out = subprocess.run([replay, "--script", str(path), "--frames", str(script_frames(run_text))],
                         check=True, capture_output=True, text=True).stdout
    games, start, over, last = [], None, False, None
    for line in out.splitlines():
        frame = json.loads(line)
        last = frame
        puzzle = frame.get("puzzle")
        if puzzle is None:
            start, over = None, False
            continue
        if start is None:
            start = frame["f"]
        if puzzle["phase"] == 4 and not over:
            over = True
            games.append((puzzle["score"], puzzle["maxChain"], frame["f"] - start + 1))
    return games, last


def best_game(games):
    """The best finished game: the highest score, the first of equal ones."""
    best = None
    for game in games:
        if best is None or game[0] > best[0]:
            best = game
    return best
