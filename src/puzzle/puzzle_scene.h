// One game, from the first piece to the end of the game-over sequence.
#pragma once

struct PuzzleScene {
  int phase = 0;
};

void RunPuzzleScene();
