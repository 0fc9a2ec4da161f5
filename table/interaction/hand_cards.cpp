#include "table/interaction/hand_cards.h"

#include "core/client.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "table/layout/picture_tables.h"

namespace qv {

ControlArray<Image>* SeatCardImages(MainForm& t, int seat) {
  switch (seat) {
    case 0: return &t.cardImage0;
    case 1: return &t.cardImage1;
    case 2: return &t.cardImage2;
    default: return nullptr;
  }
}

Image* SeatCardImage(MainForm& t, int seat, int slot) {
  ControlArray<Image>* images = SeatCardImages(t, seat);
  if (images == nullptr || !images->Exists(slot)) return nullptr;
  return &(*images)(slot);
}

bool IsCardPicture(int16_t code) {
  // Division and remainder truncate toward zero, so -1 to -15 fall into
  // row 0 with a remainder below 3.
  const int row = code / 16, column = code % 16;
  if (code > 127) return false;
  if (column < 3 && (row == 0 || row == 2 || row == 3 || row == 4 || row == 6 || row == 7)) return false;
  // Codes that pass the test but lie outside the picture table (64 to 127,
  // below -15) have no picture either.
  return code >= 0 && code < 64;
}

void ShowCardPicture(Client& c, int16_t seat, int16_t slot, int16_t code) {
  MainForm& t = c.forms.MainForm();
  if (!IsCardPicture(code)) {
    t.SetWindowState(vbMinimized);
    RestoreHall(c);
    return;
  }
  Image* image = SeatCardImage(t, seat, slot);
  if (image == nullptr) return;
  // A failed load leaves the image's picture as it was.
  LoadResourcePicture(c, c.layout.g_aCardPicIds[static_cast<size_t>(code)], u"GIF", *image);
}

}  // namespace qv
