// SPDX-License-Identifier: MIT
// FindMatches and DropStep beside the literal readings of their rules
// (the rescan and the upward search the tests check them against), on the
// boards that cost the most. Each iteration copies the board first; both
// sides pay that copy.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "match_reference.h"
#include "rules/board.h"
#include "rules/matching.h"
#include "rules/settling.h"
#include "settle_reference.h"

namespace {

template <typename ColorAt>
Board FullWell(ColorAt colorAt) {
  Board board{};
  ResetBoard(board);
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) {
    for (int32_t r = 0; r <= BOARD_LAST_ROW; ++r) board.cells[c][r] = {colorAt(c, r), -1, 0};
  }
  return board;
}

// Every block in a run of exactly three across, no run in any other
// direction: 57 short runs, all marked by the line search.
Board ManyShortRuns() {
  return FullWell([](int32_t c, int32_t r) { return ((c - 1) / 3 + r) % BOARD_COLORS; });
}

Board OneColour() {
  return FullWell([](int32_t, int32_t) { return 2; });
}

// Two colours in a chequer: every block lies on two diagonal lines.
Board Chequered() {
  return FullWell([](int32_t c, int32_t r) { return (c + r) % 2; });
}

// Against the rescan: the left columns hold a pattern without any line,
// which every restart tests again in full, and all the matches come after
// them in the scan: in columns 5..9 rows of colour 0 joined at alternate ends
// into one serpentine (the joints are reached only by the flood), with rows
// of colour 5 between them.
Board LateMatches() {
  return FullWell([](int32_t c, int32_t r) {
    if (c <= 4) return ((c - 1) / 2 + r / 2 * 2 + (r % 2) * 3) % 4 + 1;  // no three in line, never 0
    if (r % 2 == 0) return 0;
    const bool jointRight = (r / 2) % 2 == 0;
    return c == (jointRight ? 9 : 5) ? 0 : 5;
  });
}

// Every other row empty, with a block still falling in every column: the
// whole settling from the first call to the one that returns 0.
Board ToSettle() {
  Board board = FullWell([](int32_t c, int32_t r) { return r % 2 == 0 ? CELL_EMPTY : (c + r) % BOARD_COLORS; });
  for (int32_t c = BOARD_FIRST_COLUMN; c <= BOARD_LAST_COLUMN; ++c) board.cells[c][BOARD_LAST_ROW].fallY = 17 * 32;
  return board;
}

template <int32_t (*Find)(Board&)>
void MatchOn(benchmark::State& state, Board (*make)()) {
  const Board start = make();
  Board check = start;
  state.counters["marked"] = Find(check);
  for (auto _ : state) {
    Board board = start;
    benchmark::DoNotOptimize(Find(board));
    benchmark::ClobberMemory();
  }
}

template <int32_t (*Drop)(Board&)>
void SettleWhole(benchmark::State& state, Board (*make)()) {
  const Board start = make();
  int32_t calls = 0;
  for (auto _ : state) {
    Board board = start;
    calls = 0;
    while (Drop(board) != 0) ++calls;
    benchmark::ClobberMemory();
  }
  state.counters["calls"] = calls + 1;
}

void FindMatchesFast(benchmark::State& state, Board (*make)()) { MatchOn<FindMatches>(state, make); }
void FindMatchesRescan(benchmark::State& state, Board (*make)()) { MatchOn<FindMatchesByRescan>(state, make); }
void DropStepFast(benchmark::State& state, Board (*make)()) { SettleWhole<DropStep>(state, make); }
void DropStepSearch(benchmark::State& state, Board (*make)()) { SettleWhole<DropStepBySearch>(state, make); }

BENCHMARK_CAPTURE(FindMatchesFast, many_short_runs, ManyShortRuns);
BENCHMARK_CAPTURE(FindMatchesRescan, many_short_runs, ManyShortRuns);
BENCHMARK_CAPTURE(FindMatchesFast, one_colour, OneColour);
BENCHMARK_CAPTURE(FindMatchesRescan, one_colour, OneColour);
BENCHMARK_CAPTURE(FindMatchesFast, chequered, Chequered);
BENCHMARK_CAPTURE(FindMatchesRescan, chequered, Chequered);
BENCHMARK_CAPTURE(FindMatchesFast, late_matches, LateMatches);
BENCHMARK_CAPTURE(FindMatchesRescan, late_matches, LateMatches);
BENCHMARK_CAPTURE(DropStepFast, whole_settling, ToSettle);
BENCHMARK_CAPTURE(DropStepSearch, whole_settling, ToSettle);

}  // namespace

BENCHMARK_MAIN();
