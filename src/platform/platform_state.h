// SPDX-License-Identifier: MIT
// What the core and the backends share: the mode the platform runs in, the
// configuration, the game's drawing state and the frame's list of drawing
// operations, the picture table. Platform-internal.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/frame_pacer.h"
#include "platform/platform.h"

enum class PlatMode { Live, Scripted, Offscreen };

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;

struct ClipRect {
  int x1 = 0, y1 = 0, x2 = SCREEN_WIDTH, y2 = SCREEN_HEIGHT;
};

// Blend and clip are sticky across frames, so every frame's list carries the
// state it started from: any single frame can then be rasterised on its own.
struct FrameList {
  int startBlendMode = PLAT_BLEND_ALPHA;
  int startBlendValue = 255;
  ClipRect startClip;
  std::vector<DrawOp> ops;
};

struct PlatformState {
  PlatMode mode = PlatMode::Live;
  bool initialised = false;

  // Configuration given before PlatInit.
  bool allowSecondCopy = true;
  bool windowed = true;
  std::string title = "Zumbo";
  int refreshRate = 60;
  int filterMode = 1;

  bool closed = false;       // sticky: once closed, always closed
  bool endGameAsked = false; // live: the next frame ends the game in play (PlatRequestEndGame)
  bool focusLost = false;    // told so by the window system
  bool minimised = false;

  int blendMode = PLAT_BLEND_ALPHA;
  int blendValue = 255;
  ClipRect clip;
  FrameList frame;
  FrameList shown;           // the frame last presented in the window
  FrameList keptFrame;       // PlatKeepFrame's copy, with the state in force then
  int keptBlendMode = PLAT_BLEND_ALPHA, keptBlendValue = 255;
  ClipRect keptClip;
  bool wentAway = false;     // stood still in the background since the last extra-key read
  bool redrawAll = true;     // the next present redraws and shows everything
  int64_t frameIndex = 0;

  ScriptedRun script;
  bool watching = false;     // live, with the game's input from script
  int fastForward = 1;
  int64_t showFrom = 0;
  std::vector<int> fedPad;   // live: pad words of a click, one a frame (PlatFeedPad)      // live: frames before this are run unseen (PlatShowFramesFrom)
  bool scriptStop = false;   // the observer asked to end the run

  FramePacer pacer;
  std::string lastError;
  std::set<std::string> reportedPictures;  // failed pictures already named on stderr
  bool reportedNoPictures = false;         // the folder was nowhere, and we said so
};

extern PlatformState Plat;

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
};
constexpr PixelRect FULL_SCREEN{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};

// Damage (damage.cpp): the area in which frame now can differ from frame
// before, as pixels; empty when both draw the same.
PixelRect FrameDamage(const FrameList& before, const FrameList& now);

// The picture table (pictures.cpp): handles, tiles cut from one picture
// (sharing its image), names and serials.
struct PictureView {
  BackendImage* image;
  int sx, sy, width, height;  // the handle's part of the image
  const std::string* name;
  uint32_t serial;            // unique per load: a reused handle gets a new one
};
bool FindPicture(int handle, PictureView& view);
void ReleaseAllPictures();
// Every image the table holds, once per handle.
void ForEachPictureImage(const std::function<void(BackendImage&)>& visit);

// Descriptors the game opens as it runs, beyond those of its start: a
// picture read from an archive holds two at once (the archive's and the
// member's), and a player's file written safely two more (the file and its
// folder). Nothing else may take them: short of them every picture would
// fail to load and the game would run blank.
constexpr int SPARE_DESCRIPTORS = 4;
constexpr int MAX_DESCRIPTORS_ASKED = 64;
// Whether that many more descriptors (MAX_DESCRIPTORS_ASKED at most) can be
// opened now (platform.cpp).
bool HasSpareDescriptors(int count);

void SetPlatError(const std::string& reason);
// Names a picture that could not be loaded on stderr, once a run (pictures.cpp).
void ReportPictureFailure(const char* path, const std::string& reason);
