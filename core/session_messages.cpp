#include "core/session_messages.h"

#include "platform/text/gbk.h"

namespace qv {

namespace {

// Two bytes per character, up to a pair whose first byte is zero or the
// field's end. A pair whose first byte is below 0x80 holds single-byte
// characters.
std::u16string TwoByteText(const Frame& f, int from, int last) {
  std::u16string out;
  for (int i = from; i + 1 <= last && FrameU8(f, i) != 0; i += 2) {
    const uint8_t first = FrameU8(f, i), second = FrameU8(f, i + 1);
    if (first >= 0x80) {
      char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
      out += GbkToText(std::string_view(pair, 2));
    } else {
      out += static_cast<char16_t>(first);
      if (second != 0) out += static_cast<char16_t>(second < 0x80 ? second : 0xFFFD);
    }
  }
  return out;
}

// The nickname: a byte of 0x80 or more before the field's last byte starts a
// pair with the byte after it; in the last byte it stands alone and ends the
// text.
std::u16string Nickname(const Frame& f, int from, int last) {
  std::string bytes;
  for (int i = from; i <= last && FrameU8(f, i) != 0; ++i) {
    if (FrameU8(f, i) >= 0x80 && i < last) {
      bytes += static_cast<char>(FrameU8(f, i));
      bytes += static_cast<char>(FrameU8(f, ++i));
    } else {
      bytes += static_cast<char>(FrameU8(f, i));
    }
  }
  return GbkToText(bytes);
}

}  // namespace

PlayerStateMessage DecodePlayerState(const Frame& f) {
  PlayerStateMessage m;
  m.seatFlag = FrameU8(f, kFrameSeatFlag);
  m.seatChangeAllowed = FrameU8(f, 11);
  m.smallerRoomSeats = FrameU8(f, 11);
  m.seatChangeStart = FrameU8(f, 13);
  m.stateKind = FrameU8(f, 15);
  m.wealthMultiple = FrameI32LE(f, 16);
  return m;
}

LoginReplyMessage DecodeLoginReply(const Frame& f) {
  LoginReplyMessage m;
  m.turnSeconds = FrameU8(f, 11);
  m.loginResult = FrameU8(f, 15);
  m.adName = FrameSingleByteText(f, 16, 115);
  return m;
}

ChatMessage DecodeChat(const Frame& f) {
  ChatMessage m;
  m.seatFlag = FrameU8(f, kFrameSeatFlag);
  m.phraseList = FrameU8(f, 9);
  m.whisperSeat = FrameU8(f, 11);
  m.phraseNo = FrameU8(f, 15);
  m.chatText = FrameText(f, kFrameChatText, 215);
  m.dialectId = FrameU32BE(f, 17);
  // The kind read unsigned: a top byte of 0x80 or more is a kind like any other.
  m.chatKind = FrameU32BE(f, kFrameChatKind);
  return m;
}

bool IsPluginChat(const ChatMessage& chat) {
  return chat.chatKind == CHAT_KIND_PLUGIN_260 || chat.chatKind == CHAT_KIND_PLUGIN_272;
}

PlayerInfoMessage DecodePlayerInfo(const Frame& f) {
  PlayerInfoMessage m;
  m.seatFlag = FrameU8(f, kFrameSeatFlag);
  m.nickname = Nickname(f, 16, 47);
  m.avatar = FrameSingleByteText(f, 48, 63);
  m.gender = FrameU8(f, 64);
  m.location = TwoByteText(f, 72, 79);
  m.score = FrameAmount64LE(f, 80);
  m.credit = FrameAmount64LE(f, 88);
  m.coins = FrameAmount64LE(f, 96);
  m.extraAmount = FrameAmount64LE(f, 104);
  m.level = TwoByteText(f, 112, 127);
  m.extraValue1 = FrameAmount64LE(f, 128);
  m.extraValue2 = FrameAmount64LE(f, 136);
  m.extraValue3 = FrameAmount64LE(f, 144);
  m.loginCount = FrameI32LE(f, 152);
  m.dropCount = FrameI32LE(f, 156);
  m.wins = FrameI32LE(f, 160);
  m.losses = FrameI32LE(f, 164);
  m.account = FrameSingleByteText(f, 168, 183);
  m.extraText = TwoByteText(f, 184, 207);
  m.subjectReady = FrameU8(f, 208);
  m.voiceText = FrameSingleByteText(f, 210, 217);
  m.voiceNumber = FrameU32BE(f, 214);
  m.subjectSeatFlag = FrameU8(f, 226);
  m.seatValue = FrameAmount64LE(f, 226);
  m.wealthMultiple = FrameI32LE(f, 234);
  m.pluginPermission = FrameU8(f, 255);
  return m;
}

PlayerRemovedMessage DecodePlayerRemoved(const Frame& f) {
  PlayerRemovedMessage m;
  m.antiCheatRoom = FrameU8(f, 8);
  m.shortCountdown = FrameU8(f, 11);
  uint8_t first = FrameU8(f, 16);
  const bool antiCheat = m.antiCheatRoom == 1;
  m.namesPlayer = !(antiCheat && first == 0);
  if (m.namesPlayer) {
    if (antiCheat) --first;
    m.playerName = SingleByteChar(first) + FrameSingleByteText(f, 17, 31);
  }
  return m;
}

TableClosedMessage DecodeTableClosed(const Frame& f) {
  TableClosedMessage m;
  m.chatText = FrameText(f, kFrameChatText, 215);
  return m;
}

ReadyMessage DecodeReady(const Frame& f) {
  ReadyMessage m;
  m.readyFlag = FrameU8(f, 15);
  m.playerName = FrameSingleByteText(f, 16, 31);
  return m;
}

CoinsMessage DecodeCoins(const Frame& f) {
  CoinsMessage m;
  const double amount = FrameAmount64LE(f, 17);
  m.coinDelta = FrameU8(f, 16) != 0 ? -amount : amount;
  m.coinAccount = FrameText(f, 25, 41);
  return m;
}

}  // namespace qv
