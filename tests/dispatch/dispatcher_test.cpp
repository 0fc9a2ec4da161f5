#include "dispatch/dispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/client.h"
#include "table/layout/layout.h"

namespace qv {
namespace {

struct RecordingPlugin : PropDll {
  std::vector<uint8_t>* seen;
  std::function<void()> onRec;
  explicit RecordingPlugin(std::vector<uint8_t>* s) : seen(s) {}
  void Rec_MSG(Frame& f) override {
    seen->push_back(f[3]);
    if (onRec) onRec();
  }
  void rec_state(int16_t, int16_t, int16_t) override {}
};

struct DispatchTest : ::testing::Test {
  Client c;
  std::vector<uint8_t> forwarded;
  RecordingPlugin* plugin = nullptr;
  FakeWindowDirectory* dir = nullptr;
  HWND lobby = 0;
  void SetUp() override {
    auto p = std::make_unique<RecordingPlugin>(&forwarded);
    plugin = p.get();
    c.props.g_oPropDll = std::move(p);
    dir = static_cast<FakeWindowDirectory*>(c.windows.get());
    lobby = dir->Add(u"Dravik山庄");
    c.lobby.g_sLobbyTitle = u"Dravik山庄";
    // The table as the start-up lays it out: a deal shows its cards there.
    LayoutSeatArea(c);
    LayoutPlayArea(c);
  }
  Frame Msg(uint8_t no, uint8_t e0 = 0x11, uint8_t e1 = 0x22) {
    Frame f = NewFrame(no, 1);
    f[260] = e0;
    f[261] = e1;
    return f;
  }
};

TEST_F(DispatchTest, EchoBytesKeptFromEveryFrameButTheReconnectReply) {
  const uint8_t numbers[] = {1, 2, 6, 9, 16, 18, 19, 20, 21, 22, 23, 44, 45, 46, 91, 92, 3, 7, 24, 28, 200};
  uint8_t tag = 1;
  for (uint8_t no : numbers) {
    Frame f = Msg(no, tag, static_cast<uint8_t>(tag + 100));
    if (no == MSG_LOGIN) f[15] = LOGIN_OK;  // a refusal would end the client
    DispatchFrame(c, f);
    EXPECT_EQ(c.net.g_aEchoBytes[0], tag) << int{no};
    EXPECT_EQ(c.net.g_aEchoBytes[1], tag + 100) << int{no};
    ++tag;
  }
  Frame reply = Msg(MSG_RECONNECT_REPLY, 0xEE, 0xEF);
  reply[15] = 1;  // accepted: the client lives on
  DispatchFrame(c, reply);
  EXPECT_EQ(c.net.g_aEchoBytes[0], tag - 1);
}

TEST_F(DispatchTest, PluginGetsItsFramesOnlyWhileRunning) {
  const uint8_t pluginNumbers[] = {44, 45, 46, 3, 7, 24, 28, 99};
  for (int16_t state : {0, -1, 1, 2}) {
    forwarded.clear();
    c.props.Prop_GameDllState = state;
    c.props.g_bAskScoreInfo = 0;
    for (uint8_t no : pluginNumbers) {
      Frame f = Msg(no);
      DispatchFrame(c, f);
    }
    Frame chat = Msg(MSG_CHAT);  // a named branch is not forwarded by the frame
    DispatchFrame(c, chat);
    if (state > 0) {
      EXPECT_EQ(forwarded, std::vector<uint8_t>(std::begin(pluginNumbers), std::end(pluginNumbers))) << state;
      EXPECT_EQ(c.props.g_bAskScoreInfo, -1);
    } else {
      EXPECT_TRUE(forwarded.empty()) << state;
      EXPECT_EQ(c.props.g_bAskScoreInfo, 0);
    }
  }
}

TEST_F(DispatchTest, RuntimeErrorRestoresTheLobbyAndEnds) {
  // Errors the client raises and those the standard library throws alike.
  struct Case {
    std::function<void()> fail;
    int number;
  } cases[] = {
      {[] { Raise(kErrObjectRequired, "plug-in call failed"); }, 424},
      {[] { throw std::bad_alloc(); }, 7},
      {[] { std::vector<int>().at(1); }, 9},
      {[] { std::string().reserve(std::string().max_size() + 1); }, 7},
      {[] { throw std::logic_error("other"); }, 5},
  };
  for (const auto& k : cases) {
    dir->Get(lobby)->received.clear();
    c.props.Prop_GameDllState = 1;
    c.props.g_bAskScoreInfo = 0;
    plugin->onRec = k.fail;
    Frame f = Msg(MSG_PROP_CHEST_INFO);
    try {
      DispatchFrame(c, f);
      ADD_FAILURE() << "the dispatcher went on after error " << k.number;
    } catch (const ProcessEnded& e) {
      EXPECT_EQ(e.reason, "run-time error " + std::to_string(k.number) + " in the dispatcher");
    }
    EXPECT_EQ(c.props.g_bAskScoreInfo, -1) << k.number;  // set before the call failed
    ASSERT_EQ(dir->Get(lobby)->received.size(), 1u) << k.number;
    EXPECT_EQ(dir->Get(lobby)->received[0].wParam, SC_RESTORE);
  }
}

TEST_F(DispatchTest, ADeliberateEndPassesTheTrapUntouched) {
  c.props.Prop_GameDllState = 1;
  plugin->onRec = [] { throw ProcessEnded{5, "own quit"}; };
  Frame f = Msg(45);
  try {
    DispatchFrame(c, f);
    ADD_FAILURE();
  } catch (const ProcessEnded& e) {
    EXPECT_EQ(e.exitCode, 5);
  }
  EXPECT_TRUE(dir->Get(lobby)->received.empty());  // not the error path
}

}  // namespace
}  // namespace qv
