#include "chat/ticker.h"

#include "core/client.h"
#include "core/main_form.h"

namespace qv {

void PushTickerLine(Client& c, const std::u16string& text) {
  MainForm& t = c.forms.MainForm();
  ListBox& line0 = t.Sysmsg(0);
  ListBox& line1 = t.Sysmsg(1);
  if (line1.ListCount() > 0) {
    const std::u16string up = line1.List(0);
    line0.Clear();
    line0.AddItem(up);
    line1.Clear();
    line1.AddItem(text);
  } else if (line0.ListCount() > 0) {
    line1.Clear();
    line1.AddItem(text);
  } else {
    line0.Clear();
    line0.AddItem(text);
  }
}

}  // namespace qv
