#include "core/client_frames.h"

#include "chat/chat.h"
#include "core/client.h"

namespace qv {

namespace {

Frame OwnFrame(const Client& c, uint8_t msgNo) { return NewFrame(msgNo, c.game.custom[REL_SEAT_SELF].seatFlag); }

Frame PlayerStateFrame(const Client& c, uint8_t kind) {
  Frame f = OwnFrame(c, MSG_PLAYER_STATE);
  f[15] = kind;
  return f;
}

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

Frame BidAnswerFrame(const Client& c, uint8_t answer) {
  Frame f = OwnFrame(c, MSG_BID_ANSWER);
  f[11] = answer;
  return f;
}

Frame ReadyFrame(const Client& c) { return PlayerStateFrame(c, PLAYER_STATE_READY); }
Frame LeaveFrame(const Client& c) { return PlayerStateFrame(c, PLAYER_STATE_LEAVE); }
Frame KeepAliveFrame(const Client& c) { return OwnFrame(c, MSG_KEEP_ALIVE); }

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

void MakeReconnectFrame(const Client& c, Frame& login) {
  login[kFrameMsgNo] = MSG_RECONNECT;
  login[kFrameEchoBytes] = c.net.g_aEchoBytes[0];
  login[kFrameEchoBytes + 1] = c.net.g_aEchoBytes[1];
  FramePutU32LE(login, kFrameGameSerial, static_cast<uint32_t>(c.dispatch.g_iGameSerial));
}

}  // namespace qv
