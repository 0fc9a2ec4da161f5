#include "core/client_frames.h"

#include <gtest/gtest.h>

#include <map>

#include "core/client.h"
#include "support/frame_fields.h"

namespace qv {
namespace {

using test::ExpectFrameBytes;

struct ClientFramesTest : ::testing::Test {
  Client c;
  void SetUp() override {
    c.game.custom[0].seatFlag = 2;
  }
};

TEST_F(ClientFramesTest, FixedFramesCarryTheirBytesAndTheOwnFlag) {
  struct Case {
    const char* label;
    Frame frame;
    std::map<int, uint8_t> bytes;
  } cases[] = {
      {"bid call", BidAnswerFrame(c, BID_ANSWER_CALL), {{3, 3}, {6, 2}, {11, 1}}},
      {"bid pass", BidAnswerFrame(c, BID_ANSWER_PASS), {{3, 3}, {6, 2}}},
      {"ready", ReadyFrame(c), {{3, 16}, {6, 2}, {15, 1}}},
      {"leave", LeaveFrame(c), {{3, 16}, {6, 2}}},
      {"keep-alive", KeepAliveFrame(c), {{3, 24}, {6, 2}}},
  };
  for (const auto& k : cases) ExpectFrameBytes(k.frame, k.bytes, k.label);
}

TEST_F(ClientFramesTest, BeforeTheFirstDescriptionTheSeatFlagIsZero) {
  c.game.custom[0].seatFlag = 0;
  ExpectFrameBytes(KeepAliveFrame(c), {{3, 24}}, "keep-alive");
}

TEST_F(ClientFramesTest, ReconnectFrameIsTheLoginFrameChangedInPlace) {
  Frame login = NewFrame(MSG_LOGIN);
  login[8 + 3] = 10;  // the dialect number
  login[14] = 1;
  login[16] = 'a';
  login[32] = 's';
  c.net.g_aEchoBytes = {0x12, 0x34};
  c.dispatch.g_iGameSerial = 511;
  MakeReconnectFrame(c, login);
  ExpectFrameBytes(login,
              {{3, 28}, {11, 10}, {14, 1}, {16, 'a'}, {32, 's'}, {260, 0x12}, {261, 0x34}, {268, 0xFF}, {269, 0x01}},
              "reconnect");
  // A later attempt takes the echo bytes and serial of its own moment.
  c.dispatch.g_iGameSerial = 0x01020304;
  MakeReconnectFrame(c, login);
  EXPECT_EQ(login[3], 28);
  EXPECT_EQ(login[268], 0x04);
  EXPECT_EQ(login[271], 0x01);
}

}  // namespace
}  // namespace qv
