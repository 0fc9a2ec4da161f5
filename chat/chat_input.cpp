// The chat box, its gate and the whisper prefix.
#include "chat/chat.h"
#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/transport.h"

namespace qv {

namespace {

std::u16string Trim(std::u16string_view s) {
  size_t b = s.find_first_not_of(u' ');
  if (b == std::u16string_view::npos) return {};
  size_t e = s.find_last_not_of(u' ');
  return std::u16string(s.substr(b, e - b + 1));
}

}  // namespace

void WireChatEvents(MainForm& t) {
  Client& c = t.client;
  t.Chat.on.KeyPress = [&c](int16_t& k) { Chat_KeyPress(c, k); };
  t.Chat.on.GotFocus = [&c] { Chat_GotFocus(c); };
  t.Chat.on.LostFocus = [&c] { Chat_LostFocus(c); };
  t.TimerChat.onTimer = [&c] { TimerChat_Timer(c); };
  t.Tou.on.Click = [&c](int16_t i) { Tou_Click(c, i); };
  t.Sysmsg.on.Click = [&c](int16_t) { ToggleTalkWindow(c); };
  t.Lbchat.on.Click = [&c] { ToggleTalkWindow(c); };
  int list = 1;
  for (Image* word : {&t.imgword1, &t.imgword2}) {
    word->on.Click = [&c, list] { imgword_Click(c, list); };
    word->on.MouseMove = [&c, list](int16_t, int16_t, float, float) { imgword_MouseMove(c, list); };
    word->on.MouseDown = [&c, list](int16_t, int16_t, float, float) { imgword_MouseDown(c, list); };
    word->on.MouseUp = [&c, list](int16_t, int16_t, float, float) { imgword_MouseUp(c, list); };
    ++list;
  }
}

void Chat_KeyPress(Client& c, int16_t& keyAscii) {
  ListBox& history = c.forms.Talk().Text1;
  if (history.Items().size() > 100) history.Clear();
  if (keyAscii != 13 || c.launch.g_bSpectator) return;
  MainForm& t = c.forms.MainForm();
  if (c.chat.g_bChatAllowed) {
    c.chat.g_bChatAllowed = 0;
    t.TimerChat.SetEnabled(true);
    Frame frame{};
    SendChatLine(c, frame);
  } else if (!t.Chat.Text().empty()) {
    history.AddItem(kTooFastLine);
    history.SetTopIndex(history.ListCount() - 1);
  }
}

void Chat_GotFocus(Client& c) { c.sound.g_bChatHasFocus = -1; }
void Chat_LostFocus(Client& c) { c.sound.g_bChatHasFocus = 0; }

void TimerChat_Timer(Client& c) {
  c.forms.MainForm().TimerChat.SetEnabled(false);
  c.chat.g_bChatAllowed = -1;
}

void SendChatLine(Client& c, Frame& frame) {
  TextBox& box = c.forms.MainForm().Chat;
  std::u16string line = box.Text();
  box.SetText(u"");
  if (line.empty() || Trim(line) == c.chat.g_sWhisperPrefix) return;
  frame = ChatLineFrame(c, line);
  SendFrame(c, frame);
}

void Tou_Click(Client& c, int16_t index) {
  if (!c.sched.g_bCountdownsOn) return;
  if (index < 1 || index > 2) return;
  const std::u16string& target = c.players.g_aPlayerInfo[index].nickname;
  if (target.empty()) return;
  ChatState& s = c.chat;
  std::u16string prefix = u"你对" + target + u"说 ：";
  s.g_iWhisperSeat = c.game.custom[index].seatFlag;
  TextBox& box = c.forms.MainForm().Chat;
  std::u16string text = box.Text();
  if (!text.empty() && !s.g_sWhisperPrefix.empty() && text.find(s.g_sWhisperPrefix) != std::u16string::npos)
    text = text.substr(s.g_sWhisperPrefix.size());
  s.g_sWhisperPrefix = prefix;
  box.SetText(prefix + text);
  box.SetSelStart(static_cast<int32_t>(box.Text().size()));
  // A table that cannot take the focus (hidden, minimised) keeps it where it is.
  if (c.desktop.CanReceive(box)) box.SetFocus();
}

}  // namespace qv
