// SPDX-License-Identifier: MIT
#include "shell/frame_layers.h"

#include <vector>

#include "platform/platform.h"
#include "shell/frame_layers_run.h"

namespace {
// Set once a frame by RunLayersAfterMessages and cleared at each run's start, so LayerKeys gives 0
// before the first frame.
uint32_t layerKeys = 0;

std::vector<FrameLayer>& Layers() {
  // Constructed on the first call, so AddFrameLayer works whenever it is first called.
  static std::vector<FrameLayer> layers;
  return layers;
}
}  // namespace

void AddFrameLayer(const FrameLayer& layer) { Layers().push_back(layer); }

void ClearFrameLayers() { Layers().clear(); }

void RunLayersStartRun() {
  layerKeys = 0;
  for (const FrameLayer& layer : Layers()) {
    if (layer.startRun) layer.startRun(layer.user);
  }
}

void RunLayersBeforeFlip() {
  for (const FrameLayer& layer : Layers()) {
    if (layer.beforeFlip) layer.beforeFlip(layer.user);
  }
}

uint32_t LayerKeys() { return layerKeys; }

void RunLayersPausedKeys(uint32_t keys) {
  for (const FrameLayer& layer : Layers()) {
    if (layer.pausedKeys) layer.pausedKeys(layer.user, keys);
  }
}

void RunLayersAfterMessages() {
  // With no layer registered, the extra keys are not read and layerKeys stays at the 0 set by
  // RunLayersStartRun.
  if (Layers().empty()) return;
  layerKeys = PlatReadExtraKeys();
  for (const FrameLayer& layer : Layers()) {
    if (layer.afterMessages) layer.afterMessages(layer.user);
  }
}
