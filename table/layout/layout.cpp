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
// game counts on: the card images 0 to 26 of each seat, the wild-card frames
// and pictures 0 to 3, the action buttons 0 to 5, the bid buttons 0 to 3,
// both bottom cards and both warning animations.
void LayoutPlayArea(Client& c) {
  MainForm& t = c.forms.MainForm();
  auto loadUpTo = [](auto& array, int last) {
    for (int i = 1; i <= last; ++i)
      if (!array.Exists(i)) array.Load(i);
  };
  for (auto* cards : {&t.cardImage0, &t.cardImage1, &t.cardImage2}) loadUpTo(*cards, 26);
  loadUpTo(t.imgDravikkuang, 3);
  loadUpTo(t.imgDravik, 3);
  loadUpTo(t.Operation, 5);
  loadUpTo(t.btnJiaofen, 3);
  loadUpTo(t.imgDipai, 1);
  loadUpTo(t.Waring, 1);
}

}  // namespace qv
