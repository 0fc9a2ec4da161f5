#include "table/interaction/card_pictures.h"

#include "core/client.h"
#include "core/main_form.h"

namespace qv {

// Stands for the card pictures until they are built: the resource numbered
// by the code goes into the image; no code is refused yet.
void ShowCardPicture(Client& c, int16_t seat, int16_t slot, int16_t code) {
  MainForm& t = c.forms.MainForm();
  ControlArray<Image>* images[] = {&t.cardImage0, &t.cardImage1, &t.cardImage2};
  if (seat < 0 || seat > 2) return;
  LoadResourcePicture(c, code, u"GIF", (*images[seat])(slot));
}

}  // namespace qv
