#include "table/layout/layout.h"

#include "core/client.h"
#include "core/main_form.h"

namespace qv {

// Until the seat area's layout is built, it keeps its design places and
// gets the members the rest of the table counts on: the table buttons
// AnNiu(1) to AnNiu(8), and the avatar, name, coins, level and ready mark of
// seats 1 and 2.
void LayoutSeatArea(Client& c) {
  MainForm& t = c.forms.MainForm();
  for (int i = 1; i <= 8; ++i)
    if (!t.AnNiu.Exists(i)) t.AnNiu.Load(i);
  for (int seat = 1; seat <= 2; ++seat) {
    if (!t.Tou.Exists(seat)) t.Tou.Load(seat);
    if (!t.Nid.Exists(seat)) t.Nid.Load(seat);
    if (!t.Cash.Exists(seat)) t.Cash.Load(seat);
    if (!t.Level.Exists(seat)) t.Level.Load(seat);
    if (!t.OK.Exists(seat)) t.OK.Load(seat);
  }
}

// Until the full layout is built, the play area gets the members the card
// game counts on: the card images 0 to 26 of each seat and the wild-card
// frames 0 to 3, and the wild-card pictures beside the hand 0 to 3.
void LayoutPlayArea(Client& c) {
  MainForm& t = c.forms.MainForm();
  for (auto* cards : {&t.cardImage0, &t.cardImage1, &t.cardImage2})
    for (int i = 1; i <= 26; ++i)
      if (!cards->Exists(i)) cards->Load(i);
  for (int i = 1; i <= 3; ++i) {
    if (!t.imgDravikkuang.Exists(i)) t.imgDravikkuang.Load(i);
    if (!t.imgDravik.Exists(i)) t.imgDravik.Load(i);
  }
}

}  // namespace qv
