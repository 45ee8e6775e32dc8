// SPDX-License-Identifier: MIT
// Implements: the table of picture handles: whole pictures and tiles cut from
// one picture (sharing one image), names and serials for the scripted list,
// release, the count of live handles. A picture that fails is named on
// standard error once a run, with the places looked in and the reason; when
// its folder is nowhere at all, a line a player can act on comes first.
// Does not: read, decode or hold pixels (the backend's image does).
#include <cstdio>

#include "platform/platform_state.h"

namespace {

struct Slot {
  std::shared_ptr<BackendImage> image;  // null: a free slot
  uint32_t serial = 0;
  int sx = 0, sy = 0, width = 0, height = 0;
  std::string name;
};

std::vector<Slot> slots;
uint32_t nextSerial = 1;

int NewSlot(Slot&& slot) {
  slot.serial = nextSerial++;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].image) {
      slots[i] = std::move(slot);
      return static_cast<int>(i);
    }
  }
  slots.push_back(std::move(slot));
  return static_cast<int>(slots.size() - 1);
}

Slot* SlotOf(int handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= slots.size() || !slots[handle].image) return nullptr;
  return &slots[handle];
}

std::string FileNameOf(const char* path) {
  std::string name = path;
  const size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string JoinPlaces(const std::vector<std::string>& places) {
  std::string joined;
  for (const std::string& place : places) joined += (joined.empty() ? "" : ", ") + place;
  return joined;
}

bool PicturesWanted() { return Plat.mode != PlatMode::Scripted || Plat.script.pictures; }

}  // namespace

void ReportPictureFailure(const char* path, const std::string& reason) {
  std::string shown = path;
  for (char& c : shown) c = c == '\\' ? '/' : c;
  if (!Plat.reportedPictures.insert(shown).second) return;
  const ResourcePlace place = BackendFindGameFolder(path);
  const std::string places = JoinPlaces(place.tried);
  if (!place.found && !place.tried.empty() && !Plat.reportedNoPictures) {
    Plat.reportedNoPictures = true;
    std::fprintf(stderr,
                 "zumbo: the game's pictures were not found (looked in %s): "
                 "its screens stay blank until it is installed again\n",
                 places.c_str());
  }
  if (places.empty() || !place.found) {
    std::fprintf(stderr, "zumbo: picture %s not loaded: %s\n", shown.c_str(), reason.c_str());
  } else {
    std::fprintf(stderr, "zumbo: picture %s not loaded (looked in %s): %s\n", shown.c_str(), places.c_str(),
                 reason.c_str());
  }
}

int PlatLoadPicture(const char* path) {
  if (!path || !PicturesWanted()) return -1;
  std::string reason;
  Slot slot;
  slot.image = BackendLoadImage(path, &slot.width, &slot.height, reason);
  if (!slot.image) {
    SetPlatError(reason);
    ReportPictureFailure(path, reason);
    return -1;
  }
  slot.name = FileNameOf(path);
  return NewSlot(std::move(slot));
}

int PlatLoadTiles(const char* path, int count, int across, int down, int width, int height, int* table) {
  if (!path || !table || count <= 0 || across <= 0 || down <= 0 || width <= 0 || height <= 0 ||
      count > across * down) {
    SetPlatError("bad tile layout");
    return -1;
  }
  if (!PicturesWanted()) return -1;
  std::string reason;
  int imageWidth = 0, imageHeight = 0;
  std::shared_ptr<BackendImage> image = BackendLoadImage(path, &imageWidth, &imageHeight, reason);
  if (!image) {
    SetPlatError(reason);
    ReportPictureFailure(path, reason);
    return -1;
  }
  // Every tile must lie inside the picture; a short picture is refused whole
  // rather than handing out tiles that show nothing.
  const int rowsUsed = (count + across - 1) / across;
  const int colsUsed = count < across ? count : across;
  if (static_cast<int64_t>(colsUsed) * width > imageWidth ||
      static_cast<int64_t>(rowsUsed) * height > imageHeight) {
    SetPlatError("picture too small for its tiles");
    ReportPictureFailure(path, Plat.lastError);
    return -1;
  }
  const std::string name = FileNameOf(path);
  for (int k = 0; k < count; ++k) {
    Slot slot;
    slot.image = image;
    slot.sx = (k % across) * width;
    slot.sy = (k / across) * height;
    slot.width = width;
    slot.height = height;
    slot.name = name + "#" + std::to_string(k);
    table[k] = NewSlot(std::move(slot));
  }
  return 0;
}

void PlatReleasePicture(int handle) {
  if (Slot* slot = SlotOf(handle)) *slot = Slot{};
}

int PlatLivePictures() {
  int live = 0;
  for (const Slot& slot : slots) live += slot.image != nullptr;
  return live;
}

bool FindPicture(int handle, PictureView& view) {
  const Slot* slot = SlotOf(handle);
  if (!slot) return false;
  view = PictureView{slot->image.get(), slot->sx, slot->sy, slot->width, slot->height, &slot->name, slot->serial};
  return true;
}

void ReleaseAllPictures() { slots.clear(); }

void ForEachPictureImage(const std::function<void(BackendImage&)>& visit) {
  for (Slot& slot : slots) {
    if (slot.image) visit(*slot.image);
  }
}
