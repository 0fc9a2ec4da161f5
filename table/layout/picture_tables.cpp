#include "table/layout/picture_tables.h"

#include "core/client.h"
#include "platform/vb.h"

namespace qv {

namespace {
std::u16string Id(int32_t v) {
  std::u16string s;
  for (char ch : std::to_string(v)) s += static_cast<char16_t>(ch);
  return s;
}
}  // namespace

void FillPictureTables(Client& c) {
  LayoutState& l = c.layout;
  const bool full = l.g_dScaleX == 1.0f;
  for (int i = 0; i < 20; ++i) l.g_aAnNiuPicIds[i] = Id(full ? 150 + i : (i < 2 ? 524 + i : 281 + i));
  for (int i = 0; i < 8; ++i) l.g_aDialogButtonPicIds[i] = Id(170 + i);
  for (int i = 0; i < 16; ++i) l.g_aSpeakPicIds[i] = Id(860 + i);
  for (int i = 0; i < 20; ++i) l.g_aAvatarPicIds[i] = Id(240 + i);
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

}  // namespace qv
