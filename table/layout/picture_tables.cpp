#include "table/layout/picture_tables.h"

#include "core/client.h"
#include "table/layout/picture_pack.h"
#include "platform/text/vb.h"

namespace qv {

namespace {

std::u16string Id(int32_t v) {
  std::u16string s;
  for (char ch : std::to_string(v)) s += static_cast<char16_t>(ch);
  return s;
}

// Card faces by picture code (suit row r = 0-3, rank k): the full-size set
// names each picture by its code (row 0 also holds the jokers 16, 17 and
// the back 18); the small set runs ace, 2, 3 ... king from 301 + 13r, the
// jokers 353 and 354, and keeps the full-size back.
void FillCards(LayoutState& l, bool full) {
  l.g_aCardPicIds.fill(u"");
  for (int r = 0; r < 4; ++r)
    for (int k = 3; k <= 15; ++k) {
      int code = 16 * r + k;
      int small = k <= 13 ? 300 + 13 * r + k : k == 14 ? 301 + 13 * r : 302 + 13 * r;
      l.g_aCardPicIds[code] = Id(full ? code : small);
    }
  l.g_aCardPicIds[16] = Id(full ? 16 : 353);
  l.g_aCardPicIds[17] = Id(full ? 17 : 354);
  l.g_aCardPicIds[18] = Id(18);
}

}  // namespace

void FillPictureTables(Client& c) {
  LayoutState& l = c.layout;
  const bool full = l.g_dScaleX == 1.0f;
  FillCards(l, full);
  for (int i = 0; i < 20; ++i) l.g_aAnNiuPicIds[i] = Id(full ? 150 + i : (i < 2 ? 524 + i : 281 + i));
  for (int i = 0; i < 10; ++i) l.g_aAnNiuDownPicIds[i] = Id(full ? 400 + i : 420 + i);
  for (int i = 0; i < 15; ++i) l.g_aOperationPicIds[i] = Id(full ? 178 + i : 478 + i);
  for (int i = 0; i < 6; ++i) l.g_aJiaofenPicIds[i] = Id(full ? 750 + i : 760 + i);
  for (int i = 0; i < 8; ++i) l.g_aDialogButtonPicIds[i] = Id(170 + i);
  for (int i = 0; i < 16; ++i) l.g_aSpeakPicIds[i] = Id(860 + i);
  for (int i = 0; i < 14; ++i) l.g_aSkinPicIds[i] = i == 6 || i == 7 ? u"" : Id(730 + i);
  for (int i = 0; i < 20; ++i) l.g_aAvatarPicIds[i] = Id(240 + i);
  for (int i = 0; i < 3; ++i) l.g_aPicIds280[i] = Id(280 + i);
  for (int i = 0; i < 13; ++i) l.g_aVideoPicIds[i] = Id(550 + i);
  for (int i = 0; i < 6; ++i) l.g_aVideoWindowPicIds[i] = Id(570 + i);
  for (int i = 0; i < 4; ++i) {
    l.g_aPlayPicIdsA[i] = Id(full ? 441 + i : 433 + i);
    l.g_aPlayPicIdsB[i] = Id(full ? 445 + i : 437 + i);
  }
}

bool LoadResourcePicture(Client& c, int32_t id, std::u16string_view resType, PictureTarget& target) {
  return LoadResourcePicture(c.desktop.resources, id, resType, target);
}

bool LoadResourcePicture(Client& c, const std::u16string& id, std::u16string_view resType, PictureTarget& target) {
  double v = Val(id);
  if (id.empty() || v < 0 || v > 2147483647.0) return false;
  return LoadResourcePicture(c, static_cast<int32_t>(v), resType, target);
}

void UsePicturePack(Desktop& desktop) {
  desktop.resources.UseEmbedded(u"GIF", PicturePack());
  desktop.resources.UseDesigns(DesignPack());
}

}  // namespace qv
