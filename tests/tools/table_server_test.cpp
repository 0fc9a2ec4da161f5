#include "table_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace qv::tools {
namespace {

TEST(ScriptTest, StepsFieldsAndContinuations) {
  Script s = ParseScript(
      "# login\n"
      "ignore KEEP_ALIVE 45\n"
      "expect LOGIN b14=1 text16=\"alice\"\n"
      "   u32be8=10 within=3000\n"
      "send 18 b15=1 seat=2\n"
      "wait 250\r\n"
      "\n"
      "close\n");
  ASSERT_EQ(s.steps.size(), 4u);
  EXPECT_EQ(s.ignored, (std::vector<uint8_t>{24, 45}));
  const Step& e = s.steps[0];
  EXPECT_EQ(e.verb, Step::Verb::Expect);
  EXPECT_EQ(e.msgNo, 18);
  EXPECT_EQ(e.withinMs, 3000);
  ASSERT_EQ(e.fields.size(), 3u);
  EXPECT_EQ(e.fields[1].text, "alice");
  EXPECT_EQ(e.fields[2].kind, FieldSpec::Kind::U32BE);
  Frame f = BuildFrame(s.steps[1]);
  EXPECT_EQ(f[3], 18);
  EXPECT_EQ(f[6], 2);
  EXPECT_EQ(f[15], 1);
  EXPECT_EQ(s.steps[2].waitMs, 250);
  EXPECT_EQ(s.steps[3].verb, Step::Verb::Close);
}

TEST(ScriptTest, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"send NOPE\n", "line 1: unknown message"},
      {"\nexpect LOGIN b300=1\n", "line 2: offset beyond"},
      {"send LOGIN u32be270=1\n", "runs past"},
      {"send LOGIN text16=\"open\n", "unclosed quote"},
      {"jump\n", "unknown step"},
      {"send LOGIN b3=x\n", "not a number"},
      {"say\n", "line 1: say needs a text"},
  };
  for (const auto& c : cases) {
    try {
      ParseScript(c.text);
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptTest, MismatchSaysWhatDiffers) {
  Script s = ParseScript("expect LOGIN b14=1 text16=\"ab\" u32be8=10\n");
  Frame f = NewFrame(18);
  f[14] = 1;
  f[16] = 'a';
  f[17] = 'b';
  FramePutU32BE(f, 8, 10);
  EXPECT_EQ(Mismatch(s.steps[0], f), "");
  f[18] = 'c';  // the text runs on
  EXPECT_NE(Mismatch(s.steps[0], f).find("text at 16"), std::string::npos);
  f[18] = 0;
  FramePutU32BE(f, 8, 11);
  EXPECT_NE(Mismatch(s.steps[0], f).find("field at 8 is 11"), std::string::npos);
  EXPECT_NE(Mismatch(s.steps[0], NewFrame(24)).find("KEEP_ALIVE"), std::string::npos);
}

TEST(ScriptTest, TheSettlementPrintsEachFinalAmountWithItsSign) {
  // Byte 216 + k of 0 is a loss, 1 a gain, as the client reads it.
  Script s = ParseScript("send SETTLEMENT b184=1 b185=2 b186=4 b216=0 b217=1 b218=1"
                         " u32le220=100 u32le228=70 u32le236=30\n");
  const std::string line = Describe(BuildFrame(s.steps[0]));
  EXPECT_NE(line.find("[1: -100 level 0] [2: +70 level 0] [4: +30 level 0]"), std::string::npos) << line;
}

TEST(ScriptTest, AnExactExpectWantsEveryOtherByteZero) {
  Script s = ParseScript("expect PLAY_CARDS exact seat=2 b15=1 u32le40=0x01020304\n");
  Frame f = NewFrame(MSG_PLAY_CARDS, 2);
  f[15] = 1;
  FramePutU32LE(f, 40, 0x01020304);
  EXPECT_EQ(Mismatch(s.steps[0], f), "");
  f[271] = 9;
  EXPECT_NE(Mismatch(s.steps[0], f).find("byte 271 is 9"), std::string::npos);
  f[271] = 0;
  f[44] = 1;  // just past the named field
  EXPECT_NE(Mismatch(s.steps[0], f).find("byte 44 is 1"), std::string::npos);
}

TEST(ScriptTest, AHexRunWritesAndChecksItsBytes) {
  Script s = ParseScript("send DEAL hex8=3c010901 hex16=0109000a\nexpect PLAY_CARDS exact hex20=0b0c\n");
  Frame f = BuildFrame(s.steps[0]);
  EXPECT_EQ(FrameU32BE(f, 8), 0x3C010901u) << "the wild card as its bytes lie";
  EXPECT_EQ(FrameU32LE(f, 16), 0x0A000901u) << "a card slot as its bytes lie";
  Frame got = NewFrame(MSG_PLAY_CARDS);
  got[20] = 0x0B, got[21] = 0x0C;
  EXPECT_EQ(Mismatch(s.steps[1], got), "");
  got[21] = 0x0D;
  EXPECT_NE(Mismatch(s.steps[1], got).find("byte 21 is 13, expected 12"), std::string::npos);
  got[21] = 0x0C, got[22] = 1;
  EXPECT_NE(Mismatch(s.steps[1], got).find("byte 22 is 1"), std::string::npos) << "an exact run ends with its bytes";
  for (const char* bad : {"send DEAL hex8=3c0\n", "send DEAL hex8=zz\n", "send DEAL hex270=010203\n"})
    EXPECT_THROW(ParseScript(bad), std::runtime_error) << bad;
}

TEST(ScriptTest, AnIncludeSplicesAScriptOfTheSameFolder) {
  char dir[] = "/tmp/qv-scriptXXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string folder = dir;
  auto write = [&](const std::string& name, const std::string& text) {
    FILE* f = std::fopen((folder + "/" + name).c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  };
  write("inner.txt", "ignore KEEP_ALIVE\nexpect LOGIN\nsend LOGIN b15=1\n");
  write("loop.txt", "include loop.txt\n");
  write("bad.txt", "send NOPE\n");
  write("main.txt", "include inner.txt\nsend READY\n");
  Script s = LoadScript(folder + "/main.txt");
  ASSERT_EQ(s.steps.size(), 3u);
  EXPECT_EQ(s.ignored, (std::vector<uint8_t>{MSG_KEEP_ALIVE}));
  EXPECT_EQ(Where(s.steps[1]), "inner.txt line 3");
  EXPECT_EQ(Where(s.steps[2]), "line 2");
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {"include loop.txt\n", "too deep"},
      {"include bad.txt\n", "in bad.txt"},
      {"include missing.txt\n", "cannot read"},
      {"include ../x.txt\n", "same folder"},
  };
  for (const Case& c : cases) {
    try {
      ParseScript(c.text, folder);
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(ParseScript("include inner.txt\n"), std::runtime_error) << "no folder to read from";
  for (const char* name : {"inner.txt", "loop.txt", "bad.txt", "main.txt"}) std::remove((folder + "/" + name).c_str());
  ::rmdir(dir);
}

int ConnectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return fd;
}

TEST(TableServerTest, PlaysTheScriptPacedAndPrintsBothWays) {
  EventLoop loop{Clock::Real()};
  std::ostringstream log;
  TableServer server{loop,
                     ParseScript("ignore KEEP_ALIVE\n"
                                 "expect LOGIN b14=1\n"
                                 "send LOGIN b15=1\n"
                                 "send PLAYER_INFO seat=2 b226=2\n"
                                 "say  the seats   are sent\n"
                                 "hold\n"),
                     &log};
  int port = server.Listen();
  ASSERT_GT(port, 0);
  int fd = ConnectTo(port);
  Frame keep = NewFrame(MSG_KEEP_ALIVE, 1);
  Frame login = NewFrame(MSG_LOGIN);
  login[14] = 1;
  send(fd, keep.data(), keep.size(), 0);
  send(fd, login.data(), 100, 0);  // in two pieces
  loop.RunFor(20);
  send(fd, login.data() + 100, 172, 0);

  std::vector<uint8_t> got;
  std::vector<int64_t> at;
  int64_t start = loop.NowMicros();
  loop.RunUntil(
      [&] {
        uint8_t buf[1024];
        ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
          got.insert(got.end(), buf, buf + n);
          at.push_back(loop.NowMicros() - start);
        }
        return got.size() >= 2 * kFrameSize;
      },
      start + 60'000'000);
  ASSERT_EQ(got.size(), 2u * kFrameSize);
  EXPECT_EQ(got[3], MSG_LOGIN);
  EXPECT_EQ(got[15], 1);
  EXPECT_EQ(got[272 + 3], MSG_PLAYER_INFO);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_GE(at[1] - at[0], 45'000);  // paced

  EXPECT_FALSE(server.Finished());  // holds until the client leaves
  close(fd);
  loop.RunUntil([&] { return server.Finished(); }, loop.NowMicros() + 60'000'000);
  EXPECT_TRUE(server.Finished());
  EXPECT_FALSE(server.Failed());
  EXPECT_EQ(server.Received().size(), 2u);
  std::string printed = log.str();
  EXPECT_NE(printed.find("<- KEEP_ALIVE(24) seat=1"), std::string::npos) << printed;
  size_t info = printed.find("-> PLAYER_INFO(20) seat=2 ");
  ASSERT_NE(info, std::string::npos) << printed;
  std::string line = printed.substr(info, printed.find('\n', info) - info);
  EXPECT_NE(line.find(" b226=2"), std::string::npos) << line;
  EXPECT_NE(line.find(" ready=0"), std::string::npos) << line;
  // A script's own line comes when its step is reached, after the frame
  // before it.
  EXPECT_NE(printed.find("[server] the seats are sent\n", info), std::string::npos) << printed;
}

TEST(TableServerTest, WrongOrLateFramesFailTheScript) {
  EventLoop loop{Clock::Real()};
  TableServer wrong{loop, ParseScript("expect LOGIN b14=1\n"), nullptr};
  int fd = ConnectTo(wrong.Listen());
  Frame f = NewFrame(MSG_CHAT);
  send(fd, f.data(), f.size(), 0);
  loop.RunUntil([&] { return wrong.Failed(); }, loop.NowMicros() + 60'000'000);
  EXPECT_NE(wrong.Failure().find("message CHAT, expected LOGIN"), std::string::npos);
  close(fd);

  TableServer late{loop, ParseScript("expect LOGIN within=100\n"), nullptr};
  int fd2 = ConnectTo(late.Listen());
  loop.RunUntil([&] { return late.Failed(); }, loop.NowMicros() + 60'000'000);
  EXPECT_NE(late.Failure().find("no LOGIN within 100 ms"), std::string::npos);
  close(fd2);
}

TEST(TableServerTest, DownRefusesConnectionsAndUpListensOnTheSamePort) {
  EventLoop loop{Clock::Virtual(36000, 0)};
  loop.SetRealPollMicros(1000);
  TableServer server{loop, ParseScript("close\ndown\nwait 10000\nup\nexpect LOGIN\n"), nullptr};
  int port = server.Listen();
  ASSERT_GT(port, 0);
  int first = ConnectTo(port);
  loop.RunFor(100);
  EXPECT_FALSE(server.ClientConnected());  // closed, then no longer listening
  auto tryConnect = [&] {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int rc = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return std::make_pair(fd, rc);
  };
  auto [refused, rc] = tryConnect();
  EXPECT_NE(rc, 0);
  close(refused);
  loop.RunFor(10'000);
  auto [again, rc2] = tryConnect();
  EXPECT_EQ(rc2, 0);
  Frame login = NewFrame(MSG_LOGIN);
  send(again, login.data(), login.size(), 0);
  loop.RunUntil([&] { return server.Finished() || server.Failed(); }, loop.NowMicros() + 60'000'000);
  EXPECT_TRUE(server.Finished()) << server.Failure();
  close(first);
  close(again);
}

}  // namespace
}  // namespace qv::tools
