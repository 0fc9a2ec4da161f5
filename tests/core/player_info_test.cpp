#include "core/player_info.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/client.h"
#include "platform/text/gbk.h"
#include "support/print.h"

namespace qv {
namespace {

Frame Block() { return NewFrame(MSG_PLAYER_INFO); }
void Put(Frame& f, int at, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) f[at + i] = static_cast<uint8_t>(bytes[i]);
}

TEST(PlayerInfoTest, FieldsOfTheBlock) {
  Client c;
  Frame f = Block();
  Put(f, 16, "N\xD6\xD0");            // nickname N中
  Put(f, 48, "m7");
  f[64] = 1;
  Put(f, 72, "\xB1\xB1\xBE\xA9");     // 北京
  Put(f, 80, std::string("\x10\x27\0\0\0\0\0\0", 8));  // 10,000
  Put(f, 96, std::string("\x01\0\0\0\0\0\0\x01", 8));  // 1 + 2^56
  Put(f, 112, "\xB8\xDF\xCA\xD6");    // 高手
  FramePutU32LE(f, 152, 12);
  FramePutU32LE(f, 160, 0x80000001u);  // top bit set: a signed counter
  Put(f, 168, "acc01");
  Put(f, 184, "\xCD\xE6\xBC\xD2");    // 玩家
  FramePutU32LE(f, 226, 2);
  PlayerInfo& p = c.players.g_aPlayerInfo[1];
  ParsePlayerInfo(c, p, DecodePlayerInfo(f));
  EXPECT_EQ(p.nickname, u"N中");
  EXPECT_EQ(p.avatar, u"m7");
  EXPECT_EQ(p.gender, 1);
  EXPECT_EQ(p.location, u"北京");
  EXPECT_EQ(p.score, 10000.0);
  EXPECT_EQ(p.coins, 1.0 + 72057594037927936.0);
  EXPECT_EQ(p.level, u"高手");
  EXPECT_EQ(p.loginCount, 12);
  EXPECT_EQ(p.wins, -2147483647);
  EXPECT_EQ(p.account, u"acc01");
  EXPECT_EQ(p.extraText, u"玩家");
  EXPECT_EQ(p.seatValue, 2.0);
  EXPECT_EQ(p.voiceCode, u"0010");
}

TEST(PlayerInfoTest, EdgesOfTheTextFields) {
  Client c;
  Frame f = Block();
  Put(f, 16, std::string(31, 'a') + "\xD6");  // a lead byte in the field's last byte
  Put(f, 72, "\xB1\xB1\xBE\xA9\xC9\xCF");     // three characters, then a zero pair
  PlayerInfo& p = c.players.g_aPlayerInfo[0];
  ParsePlayerInfo(c, p, DecodePlayerInfo(f));
  EXPECT_EQ(p.nickname.size(), 32u);
  EXPECT_EQ(p.nickname.substr(0, 31), std::u16string(31, u'a'));
  EXPECT_EQ(p.avatar, u"m1");  // empty avatar
  EXPECT_EQ(p.location, u"北京上");
  Put(f, 72, "\xB1\xB1\xBE\xA9\xC9\xCF\xBA\xA3");  // four characters fill the field
  ParsePlayerInfo(c, p, DecodePlayerInfo(f));
  EXPECT_EQ(p.location, u"北京上海");
}

TEST(PlayerInfoTest, VoiceCodes) {
  struct Case {
    uint32_t w;
    std::string text210;
    std::u16string code;
  } cases[] = {
      {0, "", u"0010"},        {7, "", u"0007"},          {42, "", u"0042"},
      {500, "", u"0500"},      {1234, "", u""},           {1234, "ab", u"ab"},
  };
  for (const auto& k : cases) {
    Client c;
    Frame f = Block();
    Put(f, 210, k.text210);
    FramePutU32BE(f, 214, k.w);
    if (k.text210.empty()) f[210] = 0;
    ParsePlayerInfo(c, c.players.g_aPlayerInfo[0], DecodePlayerInfo(f));
    EXPECT_EQ(c.players.g_aPlayerInfo[0].voiceCode, k.code) << k.w;
  }
}

TEST(PlayerInfoTest, VoiceSlotsFollowTheRandomDraw) {
  struct Case {
    float r0, r1;
    std::u16string first, second, third;
  } cases[] = {
      {0.0f, 0.0f, u"1", u"2", u"3"},
      {0.5f, 0.9f, u"2", u"3", u"1"},
      {0.99f, 0.0f, u"3", u"1", u"2"},
      {0.34f, 0.6f, u"2", u"3", u"1"},
  };
  for (const auto& k : cases) {
    Client c;
    std::vector<float> draws{k.r0, k.r1, 0.0f};
    size_t next = 0;
    c.process.SetRandomSource([&] { return draws[next++ % draws.size()]; });
    Frame f = Block();
    ParsePlayerInfo(c, c.players.g_aPlayerInfo[0], DecodePlayerInfo(f));
    ParsePlayerInfo(c, c.players.g_aPlayerInfo[1], DecodePlayerInfo(f));
    ParsePlayerInfo(c, c.players.g_aPlayerInfo[2], DecodePlayerInfo(f));
    EXPECT_EQ(c.players.g_aPlayerInfo[0].voiceNo, k.first);
    EXPECT_EQ(c.players.g_aPlayerInfo[1].voiceNo, k.second);
    EXPECT_EQ(c.players.g_aPlayerInfo[2].voiceNo, k.third);
  }
}

TEST(PlayerInfoTest, SeatsKeepDistinctVoicesWhenDescribedAgain) {
  Client c;
  uint32_t seed = 12345;
  c.process.SetRandomSource([&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
  });
  Frame f = Block();
  for (int round = 0; round < 300; ++round) {
    int seat = static_cast<int>((seed >> 4) % 3);
    if (round % 50 == 0) {  // a leaving player's slot is freed by the dispatcher
      auto& gone = c.players.g_aPlayerInfo[seat];
      if (!gone.voiceNo.empty()) c.players.g_aVoiceSlotUsed[gone.voiceNo[0] - u'0'] = 0;
    }
    ParsePlayerInfo(c, c.players.g_aPlayerInfo[seat], DecodePlayerInfo(f));
    std::multiset<std::u16string> numbers;
    for (const auto& p : c.players.g_aPlayerInfo)
      if (!p.voiceNo.empty()) numbers.insert(p.voiceNo);
    for (const auto& n : numbers) ASSERT_EQ(numbers.count(n), 1u) << "round " << round;
    ASSERT_FALSE(c.players.g_aPlayerInfo[seat].voiceNo.empty()) << "round " << round;
  }
}

}  // namespace
}  // namespace qv
