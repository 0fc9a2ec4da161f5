// The chat's message 19 as the client builds it: a typed line, a quick
// phrase and the dialect notice.
#include <algorithm>
#include <string>

#include "chat/chat.h"
#include "core/client.h"
#include "core/client_frames.h"

namespace qv {

namespace {

// The text of a chat line or phrase: `body` after the nickname and the
// public mark, or, while `box` holds the whisper prefix, the whisper form.
Frame ChatFrame(Client& c, const std::u16string& box, const std::u16string& body, bool cutPrefix) {
  ChatState& s = c.chat;
  const std::u16string& nickname = c.players.g_aPlayerInfo[REL_SEAT_SELF].nickname;
  Frame f = OwnFrame(c, MSG_CHAT);
  const std::u16string& prefix = s.g_sWhisperPrefix;
  if (!prefix.empty() && box.find(prefix) != std::u16string::npos) {
    // The prefix may stand anywhere in the line; its length goes from the front.
    std::u16string rest = cutPrefix ? body.substr(std::min(prefix.size(), body.size())) : body;
    f[kFrameWhisperSeat] = static_cast<uint8_t>(s.g_iWhisperSeat);
    c.net.g_sChatText = s.g_iWhisperSeat ? rest : nickname + prefix.substr(1) + rest;
  } else {
    c.net.g_sChatText = nickname + kPublicLineMark + body;
  }
  s.g_sWhisperPrefix.clear();
  return f;
}

}  // namespace

Frame ChatLineFrame(Client& c, const std::u16string& line) { return ChatFrame(c, line, line, true); }

Frame QuickPhraseFrame(Client& c, uint8_t list, uint8_t position, const std::u16string& phrase,
                       const std::u16string& chatBox) {
  Frame f = ChatFrame(c, chatBox, phrase, false);
  f[kFramePhraseList] = list;
  if (list == PHRASE_LIST_2) f[kFramePhraseMark] = PHRASE_MARK_LIST_2;
  f[kFramePhraseNo] = position;
  return f;
}

Frame DialectNoticeFrame(Client& c, uint32_t dialect) {
  Frame f = OwnFrame(c, MSG_CHAT);
  f[kFrameDialectMark] = 2;
  FramePutU32BE(f, kFrameDialectId, dialect);
  FramePutU32BE(f, kFrameChatKind, CHAT_KIND_DIALECT);
  c.net.g_bKeepFrameTail = -1;
  return f;
}

}  // namespace qv
