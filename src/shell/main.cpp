#include "overlay/overlay.h"
#include "shell/session.h"
#include "userdata/user_files.h"

int main() {
  OverlayOptions overlay;
  overlay.dataDir = UserDataDir();
  AddOverlayLayers(overlay);
  return RunGame();
}
