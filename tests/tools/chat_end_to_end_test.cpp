// The chat as the game server sees it and plays it back: the client started
// from a lobby line in this process, the stand-in server on the same loop
// with tools/table-server/scripts/chat.txt, the program folder and the
// stand-in sound set of the build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "chat/chat.h"
#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/main_form.h"
#include "platform/text/gbk.h"
#include "support/served_client.h"
#include "support/table_scripts.h"

namespace qv::tools {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(ChatEndToEnd, TypedLineAndPhrasesInTheSpeakersVoices) {
  test::ServedClient run(
      {.realClock = true, .script = ParseScript(ReadTableScript("chat.txt")), .launchNow = false, .log = false});
  // The build's program folder and sound set.
  std::filesystem::copy(QV_BUILD_DIR "/app", run.tmp / "app", std::filesystem::copy_options::recursive);
  std::filesystem::create_directory_symlink(QV_BUILD_DIR "/common", run.tmp / "common");
  run.Launch();
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  ASSERT_TRUE(c.loop.RunUntil([&] { return run.server->Received().size() >= 1; }, c.loop.NowMicros() + 20'000'000))
      << run.server->Failure();

  // The seats as the player information would describe them.
  const char16_t* names[] = {u"alice", u"bob", u"carol"};
  const uint8_t flags[] = {2, 4, 1};
  for (int s = 0; s < 3; ++s) {
    c.players.g_aPlayerInfo[s].nickname = names[s];
    c.players.g_aPlayerInfo[s].voiceNo = s == 2 ? u"3" : u"2";
    c.players.g_aPlayerInfo[s].gender = s == 2 ? 0 : 1;
    c.players.g_aPlayerInfo[s].voiceCode = u"0010";
    c.game.custom[s].seatFlag = flags[s];
  }

  t.Chat.SetText(u"你好");
  c.desktop.SetFocus(t.Chat);
  ASSERT_TRUE(c.desktop.KeyPress(t, 13));
  RecordingAudio& rec = *c.recordedAudio();
  auto voices = [&] { return rec.Live(2) && rec.Live(3); };
  ASSERT_TRUE(c.loop.RunUntil([&] { return voices() || run.server->Failed(); }, c.loop.NowMicros() + 30'000'000))
      << run.server->Failure();
  EXPECT_FALSE(run.server->Failed()) << run.server->Failure();
  EXPECT_TRUE(EndsWith(rec.Live(2)->file, "/common/pk/v2010102.wav")) << rec.Live(2)->file;
  EXPECT_TRUE(EndsWith(rec.Live(3)->file, "/common/0021/v3000103.wav")) << rec.Live(3)->file;
  EXPECT_TRUE(rec.Live(2)->playing);
  EXPECT_EQ(c.players.g_aPlayerInfo[2].voiceCode, u"0021");
  const auto& history = c.forms.Talk().Text1.Items();
  ASSERT_GE(history.size(), 2u);
  EXPECT_EQ(history[0], u"bob说道： 你好，很高兴见到你");
  EXPECT_EQ(history[1], u"carol说道： 不要走，决战到天亮");
  EXPECT_NE(c.desktop.FindByTag(u"1speak"), nullptr);
  EXPECT_NE(c.desktop.FindByTag(u"2speak"), nullptr);
}

}  // namespace
}  // namespace qv::tools
