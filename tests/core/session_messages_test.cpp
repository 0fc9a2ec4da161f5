#include "core/session_messages.h"

#include <gtest/gtest.h>

#include "platform/text/gbk.h"
#include "tests/support/frame_fields.h"

namespace qv {
namespace {

using test::CheckNumberFields;
using test::CheckTextFields;
using test::Letters;
using test::NumberField;
using test::Order;
using test::TextField;

// A frame of only zero bytes but its number: every field empty or 0.
TEST(SessionMessages, AnEmptyBodyDecodesToEmptyFields) {
  const PlayerInfoMessage info = DecodePlayerInfo(NewFrame(MSG_PLAYER_INFO));
  EXPECT_TRUE(info.nickname.empty());
  EXPECT_TRUE(info.avatar.empty()) << "the record, not the decoder, puts in m1";
  EXPECT_TRUE(info.account.empty());
  EXPECT_EQ(info.wealthMultiple, 0);
  EXPECT_EQ(info.voiceNumber, 0u);
  const ChatMessage chat = DecodeChat(NewFrame(MSG_CHAT));
  EXPECT_TRUE(chat.chatText.empty());
  EXPECT_EQ(chat.chatKind, 0u);
  const PlayerRemovedMessage removed = DecodePlayerRemoved(NewFrame(MSG_PLAYER_REMOVED));
  EXPECT_TRUE(removed.namesPlayer);
  EXPECT_EQ(removed.playerName, std::u16string(1, u'\0')) << "byte 16 counts, a zero too";
  EXPECT_TRUE(DecodeLoginReply(NewFrame(MSG_LOGIN)).adName.empty());
  EXPECT_TRUE(DecodeTableClosed(NewFrame(MSG_TABLE_CLOSED)).chatText.empty());
  EXPECT_TRUE(DecodeReady(NewFrame(MSG_READY)).playerName.empty());
  EXPECT_EQ(DecodeCoins(NewFrame(MSG_COINS_OTHER)).coinDelta, 0);
}

// ---- Message 16 -----------------------------------------------------------------

TEST(PlayerStateMessage, Fields) {
  using M = PlayerStateMessage;
  const NumberField<M> numbers[] = {
      {"seatFlag", 6, 6, Order::kLittle, [](const M& m) -> double { return m.seatFlag; }},
      {"seatChangeAllowed", 11, 11, Order::kLittle, [](const M& m) -> double { return m.seatChangeAllowed; }},
      {"smallerRoomSeats", 11, 11, Order::kLittle, [](const M& m) -> double { return m.smallerRoomSeats; }},
      {"seatChangeStart", 13, 13, Order::kLittle, [](const M& m) -> double { return m.seatChangeStart; }},
      {"stateKind", 15, 15, Order::kLittle, [](const M& m) -> double { return m.stateKind; }},
      {"wealthMultiple", 16, 19, Order::kLittle, [](const M& m) -> double { return m.wealthMultiple; }},
  };
  CheckNumberFields(MSG_PLAYER_STATE, DecodePlayerState, numbers);
}

TEST(PlayerStateMessage, ValuesOutOfRangeReachTheHandlerAsTheyCame) {
  Frame f = NewFrame(MSG_PLAYER_STATE, 255);
  f[15] = 200;                                  // a coin shortage
  f[16] = 0xFF, f[17] = 0xFF, f[18] = 0xFF, f[19] = 0xFF;  // a multiple of -1
  const PlayerStateMessage m = DecodePlayerState(f);
  EXPECT_EQ(m.seatFlag, 255);
  EXPECT_EQ(m.stateKind, 200);
  EXPECT_EQ(m.wealthMultiple, -1);
}

// ---- Messages 18 and 29 -------------------------------------------------------

TEST(LoginReplyMessage, Fields) {
  using M = LoginReplyMessage;
  const NumberField<M> numbers[] = {
      {"turnSeconds", 11, 11, Order::kLittle, [](const M& m) -> double { return m.turnSeconds; }},
      {"loginResult", 15, 15, Order::kLittle, [](const M& m) -> double { return m.loginResult; }},
  };
  CheckNumberFields(MSG_LOGIN, DecodeLoginReply, numbers);
  const TextField<M> texts[] = {{"adName", 16, 115, [](const M& m) { return m.adName; }}};
  CheckTextFields(MSG_LOGIN, DecodeLoginReply, texts);
}

TEST(LoginReplyMessage, AnAddressTakesEachByteAsItsCharacter) {
  Frame f = NewFrame(MSG_RECONNECT_REPLY);
  f[15] = 1;
  const std::string page = "http://ads.example/p?\x80";
  for (size_t i = 0; i < page.size(); ++i) f[16 + i] = static_cast<uint8_t>(page[i]);
  const LoginReplyMessage m = DecodeLoginReply(f);
  EXPECT_EQ(m.loginResult, 1);
  EXPECT_EQ(m.adName, u"http://ads.example/p?\u20AC");
}

// ---- Message 19 -----------------------------------------------------------------

TEST(ChatMessage, Fields) {
  using M = ChatMessage;
  const NumberField<M> numbers[] = {
      {"seatFlag", 6, 6, Order::kLittle, [](const M& m) -> double { return m.seatFlag; }},
      {"phraseList", 9, 9, Order::kLittle, [](const M& m) -> double { return m.phraseList; }},
      {"whisperSeat", 11, 11, Order::kLittle, [](const M& m) -> double { return m.whisperSeat; }},
      {"phraseNo", 15, 15, Order::kLittle, [](const M& m) -> double { return m.phraseNo; }},
      {"dialectId", 17, 20, Order::kBig, [](const M& m) -> double { return m.dialectId; }},
      {"chatKind", 236, 239, Order::kBig, [](const M& m) -> double { return m.chatKind; }},
  };
  CheckNumberFields(MSG_CHAT, DecodeChat, numbers);
  const TextField<M> texts[] = {{"chatText", 16, 215, [](const M& m) { return m.chatText; }}};
  CheckTextFields(MSG_CHAT, DecodeChat, texts);
}

TEST(ChatMessage, KindsAndTextsAtTheEdges) {
  struct Case {
    const char* label;
    void (*fill)(Frame&);
    void (*check)(const ChatMessage&);
  } cases[] = {
      {"a lead byte in byte 215 takes byte 216",
       [](Frame& f) {
         for (int i = 16; i < 215; ++i) f[i] = 'x';
         f[215] = 0xC4, f[216] = 0xE3;  // 你
       },
       [](const ChatMessage& m) { EXPECT_EQ(m.chatText, std::u16string(199, u'x') + u"你"); }},
      {"a kind with its top byte set is read unsigned",
       [](Frame& f) { f[236] = 0x80, f[239] = 4; },
       [](const ChatMessage& m) {
         EXPECT_EQ(m.chatKind, 0x80000004u);
         EXPECT_FALSE(IsPluginChat(m));
       }},
      {"kinds 260 and 272 carry the plug-in's frames",
       [](Frame& f) { FramePutU32BE(f, 236, 260); },
       [](const ChatMessage& m) { EXPECT_TRUE(IsPluginChat(m)); }},
      {"kind 272", [](Frame& f) { FramePutU32BE(f, 236, 272); },
       [](const ChatMessage& m) { EXPECT_TRUE(IsPluginChat(m)); }},
      {"a dialect notice is no plug-in frame", [](Frame& f) { FramePutU32BE(f, 236, CHAT_KIND_DIALECT); },
       [](const ChatMessage& m) { EXPECT_FALSE(IsPluginChat(m)); }},
      {"a phrase number and whisper seat beyond any list or seat stay as they came",
       [](Frame& f) { f[9] = 7, f[11] = 0xF0, f[15] = 255; },
       [](const ChatMessage& m) {
         EXPECT_EQ(m.phraseList, 7);
         EXPECT_EQ(m.whisperSeat, 0xF0);
         EXPECT_EQ(m.phraseNo, 255);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Frame f = NewFrame(MSG_CHAT, 2);
    k.fill(f);
    k.check(DecodeChat(f));
  }
}

// ---- Message 20 -----------------------------------------------------------------

TEST(PlayerInfoMessage, Fields) {
  using M = PlayerInfoMessage;
  const NumberField<M> numbers[] = {
      {"seatFlag", 6, 6, Order::kLittle, [](const M& m) -> double { return m.seatFlag; }},
      {"gender", 64, 64, Order::kLittle, [](const M& m) -> double { return m.gender; }},
      {"score", 80, 87, Order::kLittle, [](const M& m) { return m.score; }},
      {"credit", 88, 95, Order::kLittle, [](const M& m) { return m.credit; }},
      {"coins", 96, 103, Order::kLittle, [](const M& m) { return m.coins; }},
      {"extraAmount", 104, 111, Order::kLittle, [](const M& m) { return m.extraAmount; }},
      {"extraValue1", 128, 135, Order::kLittle, [](const M& m) { return m.extraValue1; }},
      {"extraValue2", 136, 143, Order::kLittle, [](const M& m) { return m.extraValue2; }},
      {"extraValue3", 144, 151, Order::kLittle, [](const M& m) { return m.extraValue3; }},
      {"loginCount", 152, 155, Order::kLittle, [](const M& m) -> double { return m.loginCount; }},
      {"dropCount", 156, 159, Order::kLittle, [](const M& m) -> double { return m.dropCount; }},
      {"wins", 160, 163, Order::kLittle, [](const M& m) -> double { return m.wins; }},
      {"losses", 164, 167, Order::kLittle, [](const M& m) -> double { return m.losses; }},
      {"subjectReady", 208, 208, Order::kLittle, [](const M& m) -> double { return m.subjectReady; }},
      {"voiceNumber", 214, 217, Order::kBig, [](const M& m) -> double { return m.voiceNumber; }},
      {"subjectSeatFlag", 226, 226, Order::kLittle, [](const M& m) -> double { return m.subjectSeatFlag; }},
      {"seatValue", 226, 233, Order::kLittle, [](const M& m) { return m.seatValue; }},
      {"wealthMultiple", 234, 237, Order::kLittle, [](const M& m) -> double { return m.wealthMultiple; }},
      {"pluginPermission", 255, 255, Order::kLittle, [](const M& m) -> double { return m.pluginPermission; }},
  };
  CheckNumberFields(MSG_PLAYER_INFO, DecodePlayerInfo, numbers);
  const TextField<M> texts[] = {
      {"nickname", 16, 47, [](const M& m) { return m.nickname; }},
      {"avatar", 48, 63, [](const M& m) { return m.avatar; }},
      {"location", 72, 79, [](const M& m) { return m.location; }},
      {"level", 112, 127, [](const M& m) { return m.level; }},
      {"account", 168, 183, [](const M& m) { return m.account; }},
      {"extraText", 184, 207, [](const M& m) { return m.extraText; }},
      {"voiceText", 210, 217, [](const M& m) { return m.voiceText; }},
  };
  CheckTextFields(MSG_PLAYER_INFO, DecodePlayerInfo, texts);
}

TEST(PlayerInfoMessage, TextsAtTheEdgesOfTheirFields) {
  struct Case {
    const char* label;
    void (*fill)(Frame&);
    void (*check)(const PlayerInfoMessage&);
  } cases[] = {
      {"a nickname's lead byte in byte 47 stands alone",
       [](Frame& f) {
         for (int i = 16; i < 47; ++i) f[i] = 'n';
         f[47] = 0xC4, f[48] = 'm';
       },
       [](const PlayerInfoMessage& m) {
         // Paired with byte 48 it would be one character (0xC4 0x6D is one in
         // GBK), so the whole name is checked, not only its last letter.
         EXPECT_EQ(m.nickname, std::u16string(31, u'n') + u'\uFFFD') << "byte 48 belongs to the avatar";
         EXPECT_EQ(m.avatar, u"m");
       }},
      {"GBK pairs in the two-byte texts",
       [](Frame& f) {
         f[112] = 0xB5, f[113] = 0xDA;  // 第
         f[114] = 'A', f[115] = 0;      // a single-byte character in a pair
         f[184] = 0xC4, f[185] = 0xE3;  // 你
       },
       [](const PlayerInfoMessage& m) {
         EXPECT_EQ(m.level, u"第A");
         EXPECT_EQ(m.extraText, u"你");
       }},
      {"an account of 16 bytes ends at byte 183, each byte its own character",
       [](Frame& f) {
         for (int i = 168; i <= 183; ++i) f[i] = static_cast<uint8_t>(0x80 + (i - 168));
       },
       [](const PlayerInfoMessage& m) {
         ASSERT_EQ(m.account.size(), 16u);
         EXPECT_EQ(m.account[0], u'\u20AC');
         EXPECT_EQ(m.account[15], u'\x8F');
       }},
      {"a negative multiple reaches the handler, which keeps its rule",
       [](Frame& f) { f[234] = 0xFF, f[235] = 0xFF, f[236] = 0xFF, f[237] = 0x80; },
       [](const PlayerInfoMessage& m) { EXPECT_EQ(m.wealthMultiple, INT32_MIN + 0xFFFFFF); }},
      {"the subject's flag keeps its high bits: the handler takes the low four",
       [](Frame& f) { f[226] = 0xF4; }, [](const PlayerInfoMessage& m) { EXPECT_EQ(m.subjectSeatFlag, 0xF4); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Frame f = NewFrame(MSG_PLAYER_INFO, 1);
    k.fill(f);
    k.check(DecodePlayerInfo(f));
  }
}

// ---- Message 21 -----------------------------------------------------------------

TEST(PlayerRemovedMessage, Fields) {
  using M = PlayerRemovedMessage;
  const NumberField<M> numbers[] = {
      {"antiCheatRoom", 8, 8, Order::kLittle, [](const M& m) -> double { return m.antiCheatRoom; }},
      {"shortCountdown", 11, 11, Order::kLittle, [](const M& m) -> double { return m.shortCountdown; }},
  };
  CheckNumberFields(MSG_PLAYER_REMOVED, DecodePlayerRemoved, numbers);
  const TextField<M> texts[] = {{"playerName", 16, 31, [](const M& m) { return m.playerName; }}};
  CheckTextFields(MSG_PLAYER_REMOVED, DecodePlayerRemoved, texts);
}

TEST(PlayerRemovedMessage, TheFirstNameByteInAnAntiCheatRoom) {
  struct Case {
    uint8_t antiCheat, first;
    bool names;
    std::u16string name;
  } cases[] = {
      {0, 'b', true, u"bob"},
      {1, 'c', true, u"bob"},                        // one higher than its character
      {1, 0, false, u""},                            // names nobody
      {0, 0, true, std::u16string(1, u'\0') + u"ob"},  // a zero counts outside the room
      {2, 'b', true, u"bob"},                        // only 1 is the anti-cheat room
      {1, 0x81, true, u"\u20ACob"},                   // 0x80 is the euro sign
  };
  for (const Case& k : cases) {
    Frame f = NewFrame(MSG_PLAYER_REMOVED);
    f[8] = k.antiCheat, f[16] = k.first, f[17] = 'o', f[18] = 'b';
    const PlayerRemovedMessage m = DecodePlayerRemoved(f);
    EXPECT_EQ(m.namesPlayer, k.names) << int{k.antiCheat} << " " << int{k.first};
    if (k.names) {
      EXPECT_EQ(m.playerName, k.name) << int{k.antiCheat} << " " << int{k.first};
    }
  }
}

// ---- Message 22 -----------------------------------------------------------------

TEST(TableClosedMessage, Fields) {
  using M = TableClosedMessage;
  const TextField<M> texts[] = {{"chatText", 16, 215, [](const M& m) { return m.chatText; }}};
  CheckTextFields(MSG_TABLE_CLOSED, DecodeTableClosed, texts);
  Frame f = NewFrame(MSG_TABLE_CLOSED);
  const std::string closing = TextToGbk(u"本桌已关闭");
  for (size_t i = 0; i < closing.size(); ++i) f[16 + i] = static_cast<uint8_t>(closing[i]);
  EXPECT_EQ(DecodeTableClosed(f).chatText, u"本桌已关闭");
}

// ---- Message 23 -----------------------------------------------------------------

TEST(ReadyMessage, Fields) {
  using M = ReadyMessage;
  const NumberField<M> numbers[] = {
      {"readyFlag", 15, 15, Order::kLittle, [](const M& m) -> double { return m.readyFlag; }},
  };
  CheckNumberFields(MSG_READY, DecodeReady, numbers);
  const TextField<M> texts[] = {{"playerName", 16, 31, [](const M& m) { return m.playerName; }}};
  CheckTextFields(MSG_READY, DecodeReady, texts);
}

// ---- Messages 91 and 92 ----------------------------------------------------------

TEST(CoinsMessage, Fields) {
  using M = CoinsMessage;
  const NumberField<M> numbers[] = {
      {"coinDelta", 17, 24, Order::kLittle, [](const M& m) { return m.coinDelta; }},
  };
  CheckNumberFields(MSG_COINS_OTHER, DecodeCoins, numbers);
  const TextField<M> texts[] = {{"coinAccount", 25, 41, [](const M& m) { return m.coinAccount; }}};
  CheckTextFields(MSG_COINS_OTHER, DecodeCoins, texts);
}

TEST(CoinsMessage, TheSignByteAndTheAccountsLastByte) {
  struct Case {
    const char* label;
    void (*fill)(Frame&);
    double delta;
    std::u16string account;
  } cases[] = {
      {"sign 0 adds", [](Frame& f) { f[16] = 0, f[17] = 200; }, 200, u""},
      {"sign 1 subtracts", [](Frame& f) { f[16] = 1, f[17] = 0xF4, f[18] = 1; }, -500, u""},
      {"any sign but 0 subtracts", [](Frame& f) { f[16] = 0xFF, f[17] = 1; }, -1, u""},
      {"a lead byte in byte 41 takes byte 42",
       [](Frame& f) {
         for (int i = 25; i < 41; ++i) f[i] = 'a';
         f[41] = 0xC4, f[42] = 0xE3;
       },
       0, std::u16string(16, u'a') + u"你"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Frame f = NewFrame(MSG_COINS_OTHER);
    k.fill(f);
    const CoinsMessage m = DecodeCoins(f);
    EXPECT_EQ(m.coinDelta, k.delta);
    EXPECT_EQ(m.coinAccount, k.account);
  }
}

}  // namespace
}  // namespace qv
