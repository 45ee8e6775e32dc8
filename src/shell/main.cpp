#include "overlay/overlay.h"
#include "shell/session.h"
#include "sound/sound_layer.h"
#include "userdata/user_files.h"

int main() {
  OverlayOptions overlay;
  overlay.dataDir = UserDataDir();
  AddOverlayLayers(overlay);
  AddLiveSoundLayer();
  return RunGame();
}
