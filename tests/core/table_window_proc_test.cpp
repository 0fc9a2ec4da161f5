#include "core/table_window_proc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/client.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "support/loopback.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A table started from the lobby's line, with the lobby's window present.
struct Table {
  fs::path dir;
  std::unique_ptr<Client> c;
  FakeWindowDirectory* dir_ = nullptr;
  HWND lobby = 0, table = 0;
  explicit Table(const std::string& mode = "3", int port = 4000) {
    char tmpl[] = "/tmp/qv-proc-XXXXXX";
    dir = mkdtemp(tmpl);
    ClientOptions o;
    o.runStartup = true;
    c = std::make_unique<Client>(o);
    c->process.SetAppPath(dir.string());
    c->process.SetInstanceLockPath((dir / "lock").string());
    c->process.SetCommandLine("alice$pw$127.0.0.1$" + std::to_string(port) + "$room$" + mode + "$$$$$0$$$0$0$");
    dir_ = static_cast<FakeWindowDirectory*>(c->windows.get());
    lobby = dir_->Add(u"Dravik山庄");
    c->forms.MainForm();
    table = dir_->FindWindowA(u"Quonvale");
    dir_->Get(lobby)->received.clear();
  }
  ~Table() {
    c.reset();
    fs::remove_all(dir);
  }
  // The lobby posts a message to the table; returns what the table posted back.
  std::vector<uint32_t> Ask(uint32_t msg) {
    size_t before = dir_->Get(lobby) ? dir_->Get(lobby)->received.size() : 0;
    dir_->PostMessageA(table, msg, 0, 0);
    std::vector<uint32_t> answers;
    if (auto* w = dir_->Get(lobby))
      for (size_t i = before; i < w->received.size(); ++i) answers.push_back(w->received[i].msg);
    return answers;
  }
};

TEST(TableWindowProcTest, TheLobbyMessagesKeepTheirNumbersOnTheWire) {
  struct Case {
    const char* name;
    uint32_t value, wire;
  } cases[] = {
      {"HALLMSG_CONNECT", HALLMSG_CONNECT, 22},
      {"HALLMSG_CONNECTED", HALLMSG_CONNECTED, 771},
      {"HALLMSG_LEAVE", HALLMSG_LEAVE, 1024},
      {"HALLMSG_IN_GAME", HALLMSG_IN_GAME, 1125},
      {"HALLMSG_STILL_CONNECTED", HALLMSG_STILL_CONNECTED, 1126},
      {"HALLMSG_HAND_STARTED", HALLMSG_HAND_STARTED, 1127},
  };
  for (const auto& k : cases) EXPECT_EQ(k.value, k.wire) << k.name;
}

TEST(TableWindowProcTest, AnswersTheLobbysQuestions) {
  struct Case {
    uint32_t msg;
    bool lobbyThere, connected, inGame;
    std::vector<uint32_t> answer;
  } cases[] = {
      {HALLMSG_IN_GAME, true, false, true, {HALLMSG_IN_GAME}},
      {HALLMSG_IN_GAME, true, false, false, {HALLMSG_LEAVE}},
      {HALLMSG_IN_GAME, false, false, true, {}},
      {HALLMSG_CONNECTED, true, true, false, {HALLMSG_STILL_CONNECTED}},
      {HALLMSG_CONNECTED, true, true, true, {HALLMSG_STILL_CONNECTED}},
      {HALLMSG_CONNECTED, true, false, true, {HALLMSG_IN_GAME}},
      {HALLMSG_CONNECTED, true, false, false, {HALLMSG_LEAVE}},
      {HALLMSG_CONNECTED, false, false, false, {}},
      {HALLMSG_LEAVE, true, false, false, {}},
  };
  for (const auto& k : cases) {
    Table t;
    t.c->login.g_bSocketConnected = k.connected ? -1 : 0;
    t.c->game.g_bGameRunning = k.inGame ? -1 : 0;
    if (!k.lobbyThere) t.dir_->Remove(t.lobby);
    EXPECT_EQ(t.Ask(k.msg), k.answer) << k.msg << " lobby " << k.lobbyThere << " connected " << k.connected
                                      << " game " << k.inGame;
  }
}

TEST(TableWindowProcTest, ConnectAgainAfterALeave) {
  test::LoopbackPeer server;
  Table t{"0", server.Port()};
  MainForm& table = t.c->forms.MainForm();
  t.c->Winsock1.Close();
  table.TimerBong.SetEnabled(false);
  DisarmTask(t.c->sched, TASK_LOGIN);
  t.c->net.g_iRecvWritePos = 544;
  t.c->login.g_aLoginFrame[kFrameMsgNo] = MSG_RECONNECT;
  table.Time_Img.SetVisible(true);
  table.Number.SetVisible(true);

  EXPECT_TRUE(t.Ask(HALLMSG_CONNECT).empty());
  EXPECT_EQ(t.c->net.g_iRecvWritePos, 0);
  EXPECT_EQ(t.c->login.g_aLoginFrame[kFrameMsgNo], MSG_LOGIN);
  EXPECT_EQ(t.c->Winsock1.State(), Winsock::sckConnecting);
  EXPECT_TRUE(table.TimerBong.Enabled());
  EXPECT_TRUE(t.c->sched.g_aTaskEnabled[TASK_LOGIN]);
  EXPECT_EQ(table.AnNiu(2).GetPicture().resourceId, 154);  // the ready button's picture after a new connection
  EXPECT_FALSE(table.Time_Img.Visible());
  EXPECT_FALSE(table.Number.Visible());

  // Another connection mode: nothing connects.
  Table none{"3"};
  none.Ask(HALLMSG_CONNECT);
  EXPECT_EQ(none.c->Winsock1.State(), Winsock::sckClosed);
}

TEST(TableWindowProcTest, OtherMessagesGoToThePreviousProcedure) {
  Table t;
  t.dir_->PostMessageA(t.table, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(t.c->forms.MainForm().WindowState(), vbMinimized);
}

}  // namespace
}  // namespace qv
