#include "table/layout/layout.h"

#include "core/client.h"
#include "core/main_form.h"

namespace qv {

// Until the seat area's layout is built, it keeps its design places and
// gets the table buttons AnNiu(1) to AnNiu(8) that the rest of the table
// counts on.
void LayoutSeatArea(Client& c) {
  MainForm& t = c.forms.MainForm();
  for (int i = 1; i <= 8; ++i)
    if (!t.AnNiu.Exists(i)) t.AnNiu.Load(i);
}

// Until the full layout is built, the play area gets the members the card
// game counts on: the card images 0 to 26 of each seat, the wild-card frames
// 0 to 3, the action buttons 0 to 2 and the bid buttons 0 to 3.
void LayoutPlayArea(Client& c) {
  MainForm& t = c.forms.MainForm();
  auto loadUpTo = [](auto& array, int last) {
    for (int i = 1; i <= last; ++i)
      if (!array.Exists(i)) array.Load(i);
  };
  for (auto* cards : {&t.cardImage0, &t.cardImage1, &t.cardImage2}) loadUpTo(*cards, 26);
  loadUpTo(t.imgDravikkuang, 3);
  loadUpTo(t.Operation, 2);
  loadUpTo(t.btnJiaofen, 3);
}

}  // namespace qv
