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
  Frame frame{};
  frame[kFrameMsgNo] = MSG_CHAT;
  frame[kFrameSeatFlag] = c.game.custom[0].seatFlag;
  if (list == 2) frame[kFramePhraseMark] = PHRASE_MARK_LIST_2;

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
  frame[kFramePhraseList] = static_cast<uint8_t>(list);
  frame[kFramePhraseNo] = static_cast<uint8_t>(box.ListIndex() + 1);
  std::u16string phrase = box.Text();

  ChatState& s = c.chat;
  TextBox& chatBox = c.forms.MainForm().Chat;
  const std::u16string& nickname = c.players.g_aPlayerInfo[0].nickname;
  if (!s.g_sWhisperPrefix.empty() && chatBox.Text().find(s.g_sWhisperPrefix) != std::u16string::npos) {
    frame[kFrameWhisperSeat] = static_cast<uint8_t>(s.g_iWhisperSeat);
    c.net.g_sChatText = s.g_iWhisperSeat ? phrase : nickname + s.g_sWhisperPrefix.substr(1) + phrase;
  } else {
    c.net.g_sChatText = nickname + kPublicLineMark + phrase;
  }
  chatBox.SetText(u"");
  s.g_sWhisperPrefix.clear();
  SendFrame(c, frame);
  h.Hide();
}

}  // namespace qv
