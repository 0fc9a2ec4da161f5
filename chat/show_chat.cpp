// Incoming chat: the dialect notice, the decoded line, the quick phrase's
// bubble and voice, the display form, the filter, the history, the ticker
// and the flashing history button.
#include <sys/stat.h>

#include <array>

#include "chat/chat.h"
#include "chat/chat_forms.h"
#include "chat/sound.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/text_utils.h"
#include "game/cards.h"
#include "platform/text/profile.h"

namespace qv {

namespace {

constexpr size_t kTickerChars = 45;

// Longer entries stand before the entries they contain.
constexpr std::array<std::u16string_view, 15> kChatFilter = {
    u"他妈的", u"妈的", u"王八蛋", u"王八", u"混蛋", u"笨蛋", u"傻瓜", u"白痴",
    u"滚蛋",   u"去死", u"外挂",   u"作弊器", u"骗子", u"fuck", u"shit",
};

std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
  if (from.empty() || text.empty()) return text;
  std::u16string out;
  size_t at = 0;
  for (size_t hit; (hit = text.find(from, at)) != std::u16string::npos; at = hit + from.size()) {
    out.append(text, at, hit - at);
    out.append(to);
  }
  out.append(text, at, std::u16string::npos);
  return out;
}

bool IsPackFile(const std::u16string& path) {
  struct stat st {};
  return ::stat(ToLinuxPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Only four ASCII digits name a voice pack: any other code could reach
// outside the shared folder.
bool IsVoicePackCode(const std::u16string& code) {
  if (code.size() != 4) return false;
  for (char16_t ch : code)
    if (ch < u'0' || ch > u'9') return false;
  return true;
}

std::u16string VoiceCodeForDialect(uint32_t id, const std::u16string& current) {
  if (id == 0) return u"0010";
  std::u16string digits;
  for (char ch : std::to_string(id)) digits += static_cast<char16_t>(ch);
  if (id < 10) return u"000" + digits;
  if (id < 100) return u"00" + digits;
  if (id < 1000) return u"0" + digits;
  return current;
}

void ShowPhrase(Client& c, const ChatMessage& chat, int16_t s) {
  uint8_t list = chat.phraseList;
  uint8_t number = chat.phraseNo;
  std::u16string phrase;
  SkipOnError([&] {
    huifu& h = c.forms.huifu();
    ListBox& box = list == PHRASE_LIST_2 ? h.List2 : h.List1;
    // Number 0 would ask for item -1, which is not a phrase.
    if (number >= 1 && number <= box.Items().size()) phrase = box.List(number - 1);
  });
  MainForm& t = c.forms.MainForm();
  if (phrase.empty() || t.WindowState() != vbNormal) return;
  SkipOnError([&] { PrepareSpeakBox(c, s); });
  // The seat's bubble: shown, then given the phrase, each a step of its own.
  frmSpeakBox* box = nullptr;
  const std::u16string tag = std::u16string(1, static_cast<char16_t>(u'0' + s)) + u"speak";
  for (Window* w : c.desktop.Windows()) {
    if (w->Tag() != tag) continue;
    box = dynamic_cast<frmSpeakBox*>(w);
    break;
  }
  if (box != nullptr) {
    SkipOnError([&] { box->Show(); });
    SkipOnError([&] { box->showMe(s, phrase, 210, 8, 4, 2000); });
  }
  if (!c.sound.g_bVoiceOn) return;
  std::u16string file;
  SkipOnError([&] {
    const PlayerInfo& p = c.players.g_aPlayerInfo[s];
    file = PhraseVoiceFile(c, list, number, p.voiceNo, p.gender, p.voiceCode);
  });
  if (c.sound.g_bSoundOn) SkipOnError([&] { PlayVoice(c, file, s); });
}

}  // namespace

std::u16string RemoveEntries(std::u16string text, std::span<const std::u16string_view> entries) {
  for (std::u16string_view e : entries) text = ReplaceAll(std::move(text), e, u"");
  return text;
}

std::u16string FilterChatText(std::u16string text) { return RemoveEntries(std::move(text), kChatFilter); }

std::u16string PhraseVoiceFile(Client& c, uint8_t list, uint8_t phraseNo, const std::u16string& voiceNo,
                               uint8_t gender, const std::u16string& voiceCode) {
  std::u16string n;
  for (char ch : std::to_string(phraseNo)) n += static_cast<char16_t>(ch);
  if (phraseNo < 10) n = u"0" + n;
  std::u16string g;
  for (char ch : std::to_string(gender)) g += static_cast<char16_t>(ch);
  std::u16string name = u"v" + voiceNo + u"0" + g + (list == PHRASE_LIST_2 ? u"02" : u"01") + n + u".wav";
  std::u16string standard = c.sound.g_sPokerSoundDir + name;
  if (voiceCode == u"0010" || !IsVoicePackCode(voiceCode)) return standard;
  std::u16string pack = c.sound.g_sCommonDir + voiceCode + u"\\" + name;
  return IsPackFile(pack) ? pack : standard;
}

void ShowChat(Client& c, const ChatMessage& chat) {
  const uint8_t ownFlag = c.game.custom[0].seatFlag;
  if (chat.chatKind == static_cast<uint32_t>(CHAT_KIND_DIALECT)) {
    int16_t s = RelSeatOfFlag(chat.seatFlag & 15, ownFlag);
    std::u16string& code = c.players.g_aPlayerInfo[s].voiceCode;
    code = VoiceCodeForDialect(chat.dialectId, code);
    return;
  }

  std::u16string text = chat.chatText;
  const int speakerFlag = chat.seatFlag & 15;
  int16_t s = -1;
  if (speakerFlag != 0) {
    s = RelSeatOfFlag(speakerFlag, ownFlag);
    uint8_t list = chat.phraseList;
    if (list == PHRASE_LIST_1 || list == PHRASE_LIST_2) ShowPhrase(c, chat, s);

    const auto& players = c.players.g_aPlayerInfo;
    const std::u16string& own = players[0].nickname;
    if (chat.whisperSeat != 0) {
      int16_t t = RelSeatOfFlag(chat.whisperSeat, ownFlag);
      text = players[s].nickname + u"对" + players[t].nickname + kPublicLineMark + text;
      if (s == 0 || t == 0) text = ReplaceAll(std::move(text), own, u"你");
    } else if (s == 0) {
      text = ReplaceAll(std::move(text), own, u"你");
    }
    text = FilterChatText(std::move(text));
  }

  ListBox& history = c.forms.Talk().Text1;
  AddWrappedText(history, text, c.layout.g_dScaleX >= 1.0f ? 44 : 31);
  // A flood or a long evening must not overflow the list's count.
  while (history.Items().size() > static_cast<size_t>(kHistoryMaxLines)) history.RemoveItem(0);
  if (history.ListCount() > 0) history.SetTopIndex(history.ListCount() - 1);

  PushTickerLine(c, speakerFlag != 0 ? text.substr(0, kTickerChars) : text);

  if (s == 1 || s == 2) {
    c.sched.g_iChatFlashCount = 8;
    ArmTask(c.sched, TASK_FLASH);
  }
}

}  // namespace qv
