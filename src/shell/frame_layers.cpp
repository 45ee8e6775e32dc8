#include "shell/frame_layers.h"

#include <vector>

#include "shell/frame_layers_run.h"

namespace {
std::vector<FrameLayer>& Layers() {
  static std::vector<FrameLayer> layers;
  return layers;
}
}  // namespace

void AddFrameLayer(const FrameLayer& layer) { Layers().push_back(layer); }

void ClearFrameLayers() { Layers().clear(); }

void RunLayersBeforeFlip() {
  for (const FrameLayer& layer : Layers()) {
    if (layer.beforeFlip) layer.beforeFlip(layer.user);
  }
}

void RunLayersAfterMessages() {
  for (const FrameLayer& layer : Layers()) {
    if (layer.afterMessages) layer.afterMessages(layer.user);
  }
}
