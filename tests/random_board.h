// SPDX-License-Identifier: MIT
// Random boards for the reference checks: sparse and crowded, few colours
// and many, stacked from the floor or scattered, with stray marks and fall
// heights, walls always intact.
#pragma once

#include <random>
#include <string>

#include "rules/board.h"

Board RandomBoard(std::mt19937& rng);

// Every field of every cell, for an exact comparison of two boards.
bool SameCells(const Board& a, const Board& b);

// The board as rows with each cell's color/fallY/marked, for failure messages.
std::string DescribeCells(const Board& board);
