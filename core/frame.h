// The 272-byte frame exchanged with the game server, its message numbers and
// the byte rules every body follows: numbers in the parameter bytes 8-15, the
// chat kind and the plug-in code are big-endian; card slots, 64-bit amounts
// and the game serial little-endian; text is GBK with the lead byte first.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv {

inline constexpr int kFrameSize = 272;
using Frame = std::array<uint8_t, kFrameSize>;

// Message numbers (byte 3).
enum MsgNo : uint8_t {
  MSG_DEAL = 1,
  MSG_BID = 2,
  MSG_BID_ANSWER = 3,
  MSG_PLAY = 6,
  MSG_PLAY_CARDS = 7,
  MSG_SETTLEMENT = 9,
  MSG_PLAYER_STATE = 16,
  MSG_LOGIN = 18,
  MSG_CHAT = 19,
  MSG_PLAYER_INFO = 20,
  MSG_PLAYER_REMOVED = 21,
  MSG_TABLE_CLOSED = 22,
  MSG_READY = 23,
  MSG_KEEP_ALIVE = 24,
  MSG_RECONNECT = 28,
  MSG_RECONNECT_REPLY = 29,
  MSG_PROP_44 = 44,
  MSG_PROP_REQUEST = 45,
  MSG_PROP_CHEST_INFO = 46,
  MSG_COINS_SELF = 91,
  MSG_COINS_OTHER = 92,
};

// Named bytes of every frame.
inline constexpr int kFrameMsgNo = 3;
inline constexpr int kFrameSeatFlag = 6;
inline constexpr int kFrameChatText = 16;    // 16-215 in messages 19 and 22
inline constexpr int kFrameChatKind = 236;   // 236-239, big-endian
inline constexpr int kFrameEchoBytes = 260;  // 260-261
inline constexpr int kFrameGameSerial = 268; // 268-271, little-endian

// Chat kinds of message 19.
inline constexpr int32_t CHAT_KIND_PLUGIN_260 = 260;
inline constexpr int32_t CHAT_KIND_PLUGIN_272 = 272;
inline constexpr int32_t CHAT_KIND_DIALECT = 2305;

// Message 16 from the client, byte 15.
inline constexpr uint8_t PLAYER_STATE_LEAVE = 0;
inline constexpr uint8_t PLAYER_STATE_READY = 1;
// Message 16 from the server, byte 15: its kind. Every value from 3 up is a
// coin shortage.
inline constexpr uint8_t PLAYER_STATE_TABLE_INFO = 0;
inline constexpr uint8_t PLAYER_STATE_QUIT = 1;
inline constexpr uint8_t PLAYER_STATE_HIDE_PAGE = 2;
inline constexpr uint8_t PLAYER_STATE_NO_COINS = 3;
// The login reply, byte 15; every other value is a refusal of the account.
inline constexpr uint8_t LOGIN_OK = 1;
inline constexpr uint8_t LOGIN_START_FAILED = 2;
// Message 19, byte 9: the quick-phrase list (0 for a line of free text).
inline constexpr uint8_t PHRASE_LIST_1 = 1;
inline constexpr uint8_t PHRASE_LIST_2 = 2;
// Message 3, byte 11.
inline constexpr uint8_t BID_ANSWER_PASS = 0;
inline constexpr uint8_t BID_ANSWER_CALL = 1;

// Readers. Offsets are checked: a field that would run past the frame is the
// subscript error.
uint8_t FrameU8(const Frame& f, int at);
uint16_t FrameU16BE(const Frame& f, int at);
int16_t FrameI16BE(const Frame& f, int at);
uint32_t FrameU32BE(const Frame& f, int at);
int32_t FrameI32BE(const Frame& f, int at);
uint32_t FrameU32LE(const Frame& f, int at);
int32_t FrameI32LE(const Frame& f, int at);
// A 64-bit amount: the sum of byte i × 256^i over eight bytes, as a double
// (its sign travels in a byte of its own).
double FrameAmount64LE(const Frame& f, int at);

// Writers.
void FramePutU16BE(Frame& f, int at, uint16_t v);
void FramePutU32BE(Frame& f, int at, uint32_t v);
void FramePutU32LE(Frame& f, int at, uint32_t v);

// A text field of a received frame, bytes `from` to `last` inclusive: a zero
// byte ends it; a byte below 0x80 is one character; a byte of 0x80 or more
// is the lead byte of a GBK pair whose second byte is the next one, even when
// that lies just beyond `last` (never beyond the frame).
std::u16string FrameText(const Frame& f, int from, int last);

// A name field (accounts, user names, avatar and voice codes), bytes `from`
// to `last` inclusive up to the first zero byte: one character per byte,
// each byte value its own character, so that two names compare equal exactly
// when their bytes do. A byte is the character of that code; 0x80 is the
// euro sign, as the user name of the launch line writes it into the login
// frame, so the own name read back from a frame is the launch line's.
std::u16string FrameSingleByteText(const Frame& f, int from, int last);
// The character a name byte stands for.
inline char16_t SingleByteChar(uint8_t b) { return b == 0x80 ? u'\u20AC' : static_cast<char16_t>(b); }

// A fresh all-zero frame with its message number and seat flag.
Frame NewFrame(uint8_t msgNo, uint8_t seatFlag = 0);

}  // namespace qv
