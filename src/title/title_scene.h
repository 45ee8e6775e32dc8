// The title screen: Start or Exit.
#pragma once

struct TitleScene {
  int cursor = 0;
};

void RunTitleScene();
