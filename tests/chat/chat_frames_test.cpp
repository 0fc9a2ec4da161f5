#include <gtest/gtest.h>

#include <map>
#include <string>

#include "chat/chat.h"
#include "core/client.h"
#include "support/frame_fields.h"
#include "core/transport.h"
#include "platform/text/gbk.h"

namespace qv {
namespace {

using test::ExpectFrameBytes;

// The frame SendFrame queued last.
Frame Queued(Client& c) {
  Frame f{};
  int32_t at = (c.net.g_iSendWritePos - kFrameSize + kRingSize) % kRingSize;
  for (int i = 0; i < kFrameSize; ++i) f[i] = c.net.g_aSendRing[(at + i) % kRingSize];
  return f;
}

struct ChatFramesTest : ::testing::Test {
  Client c;
  void SetUp() override {
    c.game.custom[0].seatFlag = 2;
    c.players.g_aPlayerInfo[0].nickname = u"N";
  }
};

TEST_F(ChatFramesTest, DialectNoticeCarriesItsNumberAndKind) {
  ExpectFrameBytes(DialectNoticeFrame(c, 10), {{3, 19}, {6, 2}, {16, 2}, {20, 10}, {238, 0x09}, {239, 0x01}},
              "dialect 10");
}

TEST_F(ChatFramesTest, DialectNoticeLeavesItsBodyThroughSendFrame) {
  Frame f = DialectNoticeFrame(c, 10);
  EXPECT_EQ(c.net.g_bKeepFrameTail, -1);
  SendFrame(c, f);
  ExpectFrameBytes(Queued(c), {{3, 19}, {6, 2}, {16, 2}, {20, 10}, {238, 0x09}, {239, 0x01}}, "queued notice");
  EXPECT_EQ(c.net.g_bKeepFrameTail, 0);
}

TEST_F(ChatFramesTest, ChatTextForms) {
  struct Case {
    const char* label;
    std::u16string prefix;  // the whisper prefix in force
    int16_t whisperSeat;
    bool phrase;            // a quick phrase of list 2, position 3, rather than a line
    std::u16string box;     // the chat box: the typed line, or the box beside a phrase
    std::u16string text;    // g_sChatText
    uint8_t byte11;
  } cases[] = {
      {"a public line", u"", 0, false, u"ok", u"N说道： ok", 0},
      {"a whisper to flag 4", u"你对B说 ：", 4, false, u"你对B说 ：ok", u"ok", 4},
      {"a whisper to flag 0", u"你对B说 ：", 0, false, u"你对B说 ：ok", u"N对B说 ：ok", 0},
      {"a prefix no longer in the line", u"你对B说 ：", 4, false, u"ok", u"N说道： ok", 0},
      {"a public phrase", u"", 0, true, u"", u"N说道： 你好", 0},
      {"a whispered phrase", u"你对B说 ：", 4, true, u"你对B说 ：", u"你好", 4},
  };
  for (const auto& k : cases) {
    c.chat.g_sWhisperPrefix = k.prefix;
    c.chat.g_iWhisperSeat = k.whisperSeat;
    Frame f = k.phrase ? QuickPhraseFrame(c, PHRASE_LIST_2, 3, u"你好", k.box) : ChatLineFrame(c, k.box);
    EXPECT_EQ(c.net.g_sChatText, k.text) << k.label;
    EXPECT_TRUE(c.chat.g_sWhisperPrefix.empty()) << k.label;
    std::map<int, uint8_t> bytes{{3, 19}, {6, 2}};
    if (k.byte11) bytes[11] = k.byte11;
    if (k.phrase) {
      bytes[9] = 2;
      bytes[13] = 97;
      bytes[15] = 3;
    }
    ExpectFrameBytes(f, bytes, k.label);
  }
  // List 1 has no mark in byte 13.
  Frame one = QuickPhraseFrame(c, PHRASE_LIST_1, 1, u"你好", u"");
  ExpectFrameBytes(one, {{3, 19}, {6, 2}, {9, 1}, {15, 1}}, "list 1");
}

TEST_F(ChatFramesTest, TypedOkGoesOutAfterTheNicknameWithAZeroTail) {
  Frame f = ChatLineFrame(c, u"ok");
  SendFrame(c, f);
  Frame q = Queued(c);
  std::string want = TextToGbk(u"N说道： ok");
  EXPECT_EQ(std::string(q.begin() + 16, q.begin() + 16 + static_cast<long>(want.size())), want);
  for (size_t i = 16 + want.size(); i < 260; ++i) ASSERT_EQ(q[i], 0) << i;
}

}  // namespace
}  // namespace qv
