// Sending a quick phrase from the phrase window.
#include "chat/chat.h"
#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/transport.h"

namespace qv {

void huifu_ListDblClick(Client& c, int list) {
  huifu& h = c.forms.huifu();
  ListBox& box = list == 2 ? h.List2 : h.List1;
  const SeatRecord& own = c.game.custom[0];
  if (c.game.g_iExtraCodeCount != 0 && own.cardCount >= 1 && own.cardCount <= 6) {
    PushTickerLine(c, kPhraseBlockedLine);
    h.Hide();
    return;
  }
  // Nothing selected: no phrase to send.
  if (box.ListIndex() < 0) {
    h.Hide();
    return;
  }
  TextBox& chatBox = c.forms.MainForm().Chat;
  Frame frame = QuickPhraseFrame(c, list == 2 ? PHRASE_LIST_2 : PHRASE_LIST_1,
                                 static_cast<uint8_t>(box.ListIndex() + 1), box.Text(), chatBox.Text());
  chatBox.SetText(u"");
  SendFrame(c, frame);
  h.Hide();
}

}  // namespace qv
