// The session's messages from the game server, each decoded once by the
// dispatcher before its handler sees it: the player states (16), the login
// and reconnect replies (18, 29), chat (19), the player arrival (20), the
// player removed (21), the table closed (22), the ready marks (23) and the
// coin changes (91, 92).
//
// Each body is laid out here once, in the order of its bytes, and read only
// through the checked readers of core/frame.h. Every field has a fixed place
// in the 272 bytes, so no frame is refused: values out of a handler's range
// (seat flags, kinds, phrase numbers) reach the handler as they came, and
// each handler keeps its own rule for them. Text fields end at their first
// zero byte or after their last byte.
#pragma once

#include <cstdint>
#include <string>

#include "core/frame.h"

namespace qv {

// ---- Message 16: a player state ---------------------------------------------

struct PlayerStateMessage {
  // Byte 6. A quit: the flag of the player who quit. A coin shortage: the
  // flags (1, 2, 4) of the players short of coins.
  uint8_t seatFlag = 0;
  // Byte 11, read by kind: table information, 1 = a seat change is allowed;
  // a coin shortage, the seat flags offered a room with a smaller stake.
  uint8_t seatChangeAllowed = 0;
  uint8_t smallerRoomSeats = 0;
  uint8_t seatChangeStart = 0;  // byte 13: 1 = the random seat change starts now
  uint8_t stateKind = 0;        // byte 15: PLAYER_STATE_*, 3 and up a coin shortage
  int32_t wealthMultiple = 0;   // bytes 16-19, little-endian (table information)
};
PlayerStateMessage DecodePlayerState(const Frame& f);

// ---- Messages 18 and 29: the login reply and the reconnect reply -------------

struct LoginReplyMessage {
  uint8_t turnSeconds = 0;  // byte 11 (login reply)
  uint8_t loginResult = 0;  // byte 15: LOGIN_OK, LOGIN_START_FAILED, else refused; 29: 1 accepted
  std::u16string adName;    // bytes 16-115, single-byte text (login reply): the banner page
};
LoginReplyMessage DecodeLoginReply(const Frame& f);

// ---- Message 19: chat ---------------------------------------------------------

struct ChatMessage {
  uint8_t seatFlag = 0;     // byte 6: the speaker (0 for the server's own lines)
  uint8_t phraseList = 0;   // byte 9: PHRASE_LIST_1 or _2 for a quick phrase
  uint8_t whisperSeat = 0;  // byte 11: the seat flag spoken to, 0 for everyone
  uint8_t phraseNo = 0;     // byte 15: the phrase's number in its list, from 1
  std::u16string chatText;  // bytes 16-215, GBK
  uint32_t dialectId = 0;   // bytes 17-20, big-endian (a dialect notice)
  uint32_t chatKind = 0;    // bytes 236-239, big-endian: CHAT_KIND_*, else a line
};
ChatMessage DecodeChat(const Frame& f);
// A plug-in frame carried in a chat message: the plug-in reads it raw.
bool IsPluginChat(const ChatMessage& chat);

// ---- Message 20: a player arrives or is described again ---------------------

struct PlayerInfoMessage {
  uint8_t seatFlag = 0;       // byte 6: the own seat's flag (low four bits)
  // The player block.
  std::u16string nickname;    // bytes 16-47, GBK; a lead byte in byte 47 stands alone
  std::u16string avatar;      // bytes 48-63, single-byte text ("m1" .. "w10")
  uint8_t gender = 0;         // byte 64: 0 female, else male
  std::u16string location;    // bytes 72-79, two bytes per character
  double score = 0;           // bytes 80-87, 64-bit amounts little-endian
  double credit = 0;          // bytes 88-95
  double coins = 0;           // bytes 96-103
  double extraAmount = 0;     // bytes 104-111
  std::u16string level;       // bytes 112-127, two bytes per character
  double extraValue1 = 0;     // bytes 128-135
  double extraValue2 = 0;     // bytes 136-143
  double extraValue3 = 0;     // bytes 144-151
  int32_t loginCount = 0;     // bytes 152-155, little-endian
  int32_t dropCount = 0;      // bytes 156-159
  int32_t wins = 0;           // bytes 160-163
  int32_t losses = 0;         // bytes 164-167
  std::u16string account;     // bytes 168-183, single-byte text
  std::u16string extraText;   // bytes 184-207, two bytes per character
  uint8_t subjectReady = 0;   // byte 208: 1 = the player described is ready
  std::u16string voiceText;   // bytes 210-217, single-byte text: the dialect code
  uint32_t voiceNumber = 0;   // bytes 214-217, big-endian: the dialect's number
  uint8_t subjectSeatFlag = 0;  // byte 226, low four bits: the seat described
  double seatValue = 0;       // bytes 226-233
  int32_t wealthMultiple = 0; // bytes 234-237, little-endian; below 0 changes nothing
  uint8_t pluginPermission = 0;  // byte 255: 0 = the props plug-in may run
};
PlayerInfoMessage DecodePlayerInfo(const Frame& f);

// ---- Message 21: a player removed ---------------------------------------------

struct PlayerRemovedMessage {
  uint8_t antiCheatRoom = 0;    // byte 8: 1 = byte 16 comes one higher than its character
  uint8_t shortCountdown = 0;   // byte 11: 1 = the next hand's countdown is 10 s, else 15 s
  // Bytes 16-31: the account removed, single-byte text. Byte 16 always
  // counts, a zero too; in an anti-cheat room a zero there names nobody.
  bool namesPlayer = false;
  std::u16string playerName;
};
PlayerRemovedMessage DecodePlayerRemoved(const Frame& f);

// ---- Message 22: the table closed ---------------------------------------------

struct TableClosedMessage {
  std::u16string chatText;  // bytes 16-215, GBK: the server's closing words
};
TableClosedMessage DecodeTableClosed(const Frame& f);

// ---- Message 23: a player is ready --------------------------------------------

struct ReadyMessage {
  uint8_t readyFlag = 0;      // byte 15: 1 = ready
  std::u16string playerName;  // bytes 16-31, single-byte text
};
ReadyMessage DecodeReady(const Frame& f);

// ---- Messages 91 and 92: coins changed -------------------------------------

struct CoinsMessage {
  double coinDelta = 0;        // sign byte 16 (non-zero subtracts), amount bytes 17-24
  std::u16string coinAccount;  // bytes 25-41, GBK (92 only): the player concerned
};
CoinsMessage DecodeCoins(const Frame& f);

}  // namespace qv
