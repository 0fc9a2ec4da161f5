// The tables that map table elements to the resource ids of their pictures,
// with a full-size set for a screen scale of 1.0 and a small set otherwise.
// Entries hold the id as decimal text; an entry left out is "".
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class Client;
class PictureTarget;

struct LayoutState {
  float g_dScaleX = 1.0f;
  float g_dScaleY = 1.0f;
  bool g_vBanner1Failed = false;   // the first banner pane failed to load
  int16_t g_bAltTableColour = 0;   // -1 while the second table colour is in force

  std::array<std::u16string, 20> g_aAnNiuPicIds;
  std::array<std::u16string, 8> g_aDialogButtonPicIds;
  std::array<std::u16string, 16> g_aSpeakPicIds;
  std::array<std::u16string, 20> g_aAvatarPicIds;
  std::array<std::u16string, 4> g_aPlayPicIdsA;
  std::array<std::u16string, 4> g_aPlayPicIdsB;
};

// Fills the tables from the current scale; the start-up calls it once.
void FillPictureTables(Client& c);

// Puts "GIF" resource `id` into `target`. True when the picture was set;
// False, with the target as it was, on any failure.
bool LoadResourcePicture(Client& c, int32_t id, std::u16string_view resType, PictureTarget& target);
// The same with the id as a table entry's text.
bool LoadResourcePicture(Client& c, const std::u16string& id, std::u16string_view resType, PictureTarget& target);

}  // namespace qv
