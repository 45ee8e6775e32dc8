// SPDX-License-Identifier: MIT
// The page's hold on the player's folder (folder_lock.h): the browser runs
// each tab's code in one piece, so a save that brings the other tabs' files
// in, merges and puts its own back before it returns cannot be cut into.
#include "userdata/folder_lock.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, PagePullUserFiles, (), { if (Module.zumboUserFiles) Module.zumboUserFiles.pull(); });
EM_JS(void, PagePushUserFiles, (), { if (Module.zumboUserFiles) Module.zumboUserFiles.push(); });
// clang-format on

FolderLock::FolderLock(const std::string&) { PagePullUserFiles(); }

FolderLock::~FolderLock() { PagePushUserFiles(); }
