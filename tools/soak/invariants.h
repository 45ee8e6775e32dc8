// SPDX-License-Identifier: MIT
// What must hold after every frame of a game, whatever the player does.
#pragma once

#include <string>

#include "rules/board.h"
#include "puzzle/puzzle_scene.h"

// Empty when the board and the scene are sound, else what is wrong.
std::string CheckPuzzleFrame(const PuzzleScene& scene, const Board& board);
