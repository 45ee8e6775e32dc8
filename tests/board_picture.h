// SPDX-License-Identifier: MIT
// Boards written as pictures, one string per row: '.' empty, '0'..'5' a
// block, 'a'..'f' a marked block of colour 0..5 (the replay tool's rows).
#pragma once

#include <string>
#include <vector>

#include "rules/board.h"

// A reset board whose lowest rows are the given rows of 9 characters: the
// last string is row 18, the one above it row 17, and so on. Every block has
// fallY -1; marked is 1 for 'a'..'f' and 0 elsewhere. Bad input aborts the test.
Board BoardFromPicture(const std::vector<std::string>& rows);

// Writes the rows into the lowest rows of the board as BoardFromPicture does,
// leaving the rows above them as they are.
void PutPictureRows(Board& board, const std::vector<std::string>& rows);

// All 19 playfield rows of the board, top to bottom, one per line.
std::string BoardPicture(const Board& board);

// The picture a board built from these rows prints: compare it with
// BoardPicture of a board to compare whole boards.
std::string Picture(const std::vector<std::string>& rows);
