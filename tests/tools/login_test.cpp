// The login as the game server sees it: the client started from a lobby line
// in this process, the stand-in server on the same loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/client.h"
#include "core/main_form.h"
#include "platform/text/gbk.h"
#include "support/served_client.h"

namespace qv::tools {
namespace {

// The real clock, no server log; the client started by the test.
struct LoginRun : test::ServedClient {
  LoginRun()
      : ServedClient({.realClock = true,
                      .script = ParseScript("expect LOGIN within=10000\n"),
                      .launchNow = false,
                      .log = false}) {}
  // Starts the client for `user` and returns the login frame the server got.
  std::optional<Frame> Login(const std::string& user = "alice") {
    Launch({.user = user});
    c->loop.RunUntil([&] { return server->Finished() || server->Failed(); }, c->loop.NowMicros() + 10'000'000);
    if (server->Received().empty()) return std::nullopt;
    return server->Received()[0];
  }
  std::u16string Ticker() {
    auto& t = c->forms.MainForm().Sysmsg(0);
    return t.ListCount() ? t.List(0) : u"";
  }
};

TEST(LoginTest, DialectBytesOnTheWire) {
  struct Case {
    const char* userFile;  // nullptr: none
    const char* templ;     // dialect.ini, nullptr: none
    std::array<uint8_t, 4> bytes;
    std::u16string ticker;
  } cases[] = {
      {"[default]\nnum=3\n[dialect2]\nnum=5\n3=21\n", nullptr, {0, 0, 0, 0x15}, u""},
      {"[default]\nnum=6\n[dialect2]\nnum=5\n6=21\n", nullptr, {0, 0, 0, 0x0A}, u"文件出错，方言使用普通话"},
      {"[default]\nnum=1\n[dialect2]\nnum=1\n1=300\n", nullptr, {0, 0, 1, 0x2C}, u""},
      {"[default]\nnum=0\n[dialect2]\nnum=5\n", nullptr, {0, 0, 0, 0x0A}, u"文件出错，方言使用普通话"},
      {"[default]\nnum=2\n[dialect2]\nnum=5\n2=abc\n", nullptr, {0, 0, 0, 0x0A}, u"文件出错，方言使用普通话"},
      {nullptr, "[default]\nnum=1\n[dialect2]\nnum=1\n1=21\n", {0, 0, 0, 0x0A}, u""},
      {nullptr, nullptr, {0, 0, 0, 0x0A}, u"文件丢失，无法读取用户信息。"},
      {nullptr, "", {0, 0, 0, 0x0A}, u"文件丢失，无法读取用户信息。"},
  };
  for (const auto& k : cases) {
    LoginRun run;
    if (k.userFile) std::ofstream(run.tmp / "app/alice_dialect.ini") << k.userFile;
    if (k.templ) std::ofstream(run.tmp / "app/dialect.ini") << k.templ;
    auto f = run.Login();
    ASSERT_TRUE(f.has_value()) << (k.userFile ? k.userFile : "none");
    EXPECT_EQ((std::array<uint8_t, 4>{(*f)[8], (*f)[9], (*f)[10], (*f)[11]}), k.bytes) << (k.userFile ? k.userFile : "none");
    EXPECT_EQ(TextToUtf8(run.Ticker()), TextToUtf8(k.ticker));
    if (!k.userFile && k.templ && *k.templ) {
      std::ifstream copy(run.tmp / "app/alice_dialect.ini");
      std::string text((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
      EXPECT_EQ(text, k.templ);  // a byte-for-byte copy
      EXPECT_FALSE(std::filesystem::exists(run.tmp / "app/test.ini"));
    }
  }
}

TEST(LoginTest, AFolderThatCannotBeWrittenStillLogsIn) {
  LoginRun run;
  run.c->process.SetAppPath(run.tmp / "no-such-folder");
  auto f = run.Login();
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ((*f)[11], 10);
  EXPECT_EQ(TextToUtf8(run.Ticker()), "电脑用户没有权限建立文件保存信息！");
}

TEST(LoginTest, LobbyHearsTheTableConnectingEveryFifthOfASecond) {
  // A virtual clock, and a server that is not there: the socket never
  // connects, and the lobby hears HALLMSG_CONNECT at every run of the task.
  test::ServedClient run({.launchNow = false, .log = false});
  run.server.reset();  // the line names the port it listened on
  run.Launch();
  Client& c = *run.c;
  FakeWindowDirectory* dir = run.dir;
  HWND lobby = run.lobby;
  dir->Get(lobby)->received.clear();
  c.loop.RunFor(1000);
  std::vector<uint32_t> got;
  for (const auto& m : dir->Get(lobby)->received) got.push_back(m.msg);
  EXPECT_EQ(got, std::vector<uint32_t>(5, 22u));
  EXPECT_EQ(c.Winsock1.State(), Winsock::sckError);
}

}  // namespace
}  // namespace qv::tools
