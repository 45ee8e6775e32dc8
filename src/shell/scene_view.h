// SPDX-License-Identifier: MIT
// The one point where a scene shows its state to an observer (the replay
// tool): each scene publishes its record while its frame loop runs.
#pragma once

struct TitleScene;
struct PuzzleScene;

struct SceneView {
  const TitleScene* title = nullptr;
  const PuzzleScene* puzzle = nullptr;
};

extern SceneView CurrentScene;
