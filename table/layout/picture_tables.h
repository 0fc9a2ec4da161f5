// The tables that map table elements to the resource ids of their pictures,
// with a full-size set for a screen scale of exactly 1.0 and a small set
// otherwise, and the one way a resource picture gets into a control.
// Entries hold the id as decimal text; an entry left out is "". The start-up
// fills the tables once; nothing changes them afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class Client;
class PictureTarget;
class Desktop;

struct LayoutState {
  float g_dScaleX = 1.0f;
  float g_dScaleY = 1.0f;
  int16_t g_bAltTableColour = 0;   // -1 while the second (blue) table colour is in force

  // The banner panes: a navigation error hides a pane for good.
  bool g_vBanner1Failed = false;   // the upper banner failed to load
  int16_t g_bBanner2Failed = 0;    // -1: the advertisement strip failed to load

  // The per-seat wealth factors the wealth badge shows.
  std::array<int16_t, 4> g_aWealthFactor{};

  std::array<std::u16string, 64> g_aCardPicIds;          // by card picture code
  std::array<std::u16string, 20> g_aAnNiuPicIds;         // table buttons, normal and highlighted
  std::array<std::u16string, 10> g_aAnNiuDownPicIds;     // table buttons, pressed
  std::array<std::u16string, 15> g_aOperationPicIds;     // action buttons
  std::array<std::u16string, 6> g_aJiaofenPicIds;        // bid buttons
  std::array<std::u16string, 8> g_aDialogButtonPicIds;   // buttons of the small dialogs
  std::array<std::u16string, 16> g_aSpeakPicIds;         // speech pictures, green then blue
  std::array<std::u16string, 14> g_aSkinPicIds;          // bid bubbles, green then blue
  std::array<std::u16string, 20> g_aAvatarPicIds;
  std::array<std::u16string, 3> g_aPicIds280;            // ready marks by coin tier
  std::array<std::u16string, 13> g_aVideoPicIds;         // video pane buttons
  std::array<std::u16string, 6> g_aVideoWindowPicIds;    // video window skins
  std::array<std::u16string, 4> g_aPlayPicIdsA;          // remaining cards, left fan
  std::array<std::u16string, 4> g_aPlayPicIdsB;          // remaining cards, right fan
};

// Fills the tables from the current scale; the start-up calls it once.
void FillPictureTables(Client& c);

// Puts the program's embedded "GIF" resources and design pictures (the
// picture pack drawn at build time) into the desktop's resource store; the client does so when it
// is made, before any window loads.
void UsePicturePack(Desktop& desktop);

// Puts "GIF" resource `id` into `target`. True when the picture was set;
// False, with the target as it was, on any failure. Loads from memory.
bool LoadResourcePicture(Client& c, int32_t id, std::u16string_view resType, PictureTarget& target);
// The same with the id as a table entry's text ("" is no picture).
bool LoadResourcePicture(Client& c, const std::u16string& id, std::u16string_view resType, PictureTarget& target);

}  // namespace qv
