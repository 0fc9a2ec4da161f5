#include "core/hotkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/chat_forms.h"
#include "core/exit_forms.h"
#include "platform/text/gbk.h"
#include "support/print.h"
#include "support/seated_table.h"

namespace qv {
namespace {

using test::SeatedTable;

// The windows loaded since `before` was taken, in load order.
std::vector<std::string> NewlyLoaded(Client& c, const std::vector<Window*>& before) {
  std::vector<std::string> out;
  for (Window* w : c.desktop.Windows())
    if (std::find(before.begin(), before.end(), w) == before.end()) out.push_back(TextToUtf8(w->Name()));
  return out;
}

struct BossTable : SeatedTable {
  BossTable() {
    c.core.g_bAutoPlay = 0;
    c.core.g_iTurnSeconds = 20;
    c.core.g_bFastBid = 0;
    c.core.g_bHiddenByBossKey = 0;
  }
  std::array<int16_t, 4> Values() const {
    return {c.core.g_bAutoPlay, c.core.g_iTurnSeconds, c.core.g_bFastBid, c.core.g_bHiddenByBossKey};
  }
};

TEST(HotkeysTest, BossKeyByHandler) {
  enum Handler { Chat, Form, Pic1, Pic2, Pic3, Pic4 };
  const std::vector<std::string> chatList = {"Information", "Talk", "VosSet", "frmExit", "Hero", "Score",
                                             "frmOtherExit"};
  const std::vector<std::string> formList = {"Information", "Talk", "VosSet", "frmExit", "Hero", "Score", "huifu"};
  const std::vector<std::string> pic1List = {"Information", "Talk", "huifu", "VosSet",
                                             "frmExit",     "Hero", "Score", "FrmDialect"};
  const std::vector<std::string> picList = {"Information", "Talk", "huifu", "VosSet", "frmExit", "Hero", "Score"};
  struct Case {
    const char* label;
    Handler handler;
    bool plugin;
    std::array<int16_t, 4> values;  // g_bAutoPlay, g_iTurnSeconds, g_bFastBid, g_bHiddenByBossKey
    std::vector<std::string> hidden;
    std::vector<std::string> calls;
  } cases[] = {
      {"chat, no plug-in", Chat, false, {-1, 1, -1, -1}, chatList, {}},
      {"chat, plug-in", Chat, true, {-1, 1, -1, -1}, chatList, {"SetKeyDown 112"}},
      {"window, no plug-in", Form, false, {-1, 0, 0, 0}, formList, {}},
      {"window, plug-in", Form, true, {-1, 0, 0, 0}, formList, {"SetKeyDown 112"}},
      {"Pic1, no plug-in", Pic1, false, {-1, 1, -1, -1}, pic1List, {}},
      {"Pic1, plug-in", Pic1, true, {-1, 1, -1, -1}, pic1List, {"SetKeyDown 112"}},
      {"Pic2, plug-in", Pic2, true, {-1, 1, -1, -1}, picList, {"SetKeyDown 112"}},
      {"Pic3, plug-in", Pic3, true, {-1, 0, 0, 0}, picList, {"SetKeyDown 112"}},
      {"Pic4, no plug-in", Pic4, false, {-1, 0, 0, 0}, picList, {}},
  };
  for (const Case& k : cases) {
    BossTable s;
    test::RecordingPropDll* plugin = k.plugin ? s.UsePlugin() : nullptr;
    const std::vector<Window*> before = s.c.desktop.Windows();
    int16_t key = KEY_F1;
    switch (k.handler) {
      case Chat: Chat_KeyDown(s.c, key, 0); break;
      case Form: s.Table().Form_KeyDown(key, 0); break;
      case Pic1: Pic1_KeyDown(s.c, key, 0); break;
      case Pic2: Pic2_KeyDown(s.c, key, 0); break;
      case Pic3: Pic3_KeyDown(s.c, key, 0); break;
      case Pic4: Pic4_KeyDown(s.c, key, 0); break;
    }
    EXPECT_EQ(s.Values(), k.values) << k.label;
    EXPECT_EQ(NewlyLoaded(s.c, before), k.hidden) << k.label;
    for (Window* w : s.c.desktop.Windows()) {
      if (w != &s.Table()) {
        EXPECT_FALSE(w->Visible()) << k.label << " " << TextToUtf8(w->Name());
      }
    }
    EXPECT_TRUE(s.TableMinimised()) << k.label;
    EXPECT_TRUE(s.LobbyMinimised()) << k.label;
    if (plugin) {
      EXPECT_EQ(plugin->calls, k.calls) << k.label;
    }
  }
}

TEST(HotkeysTest, KeysAsTheyArriveUnderKeyPreview) {
  // Key preview is on (the plug-in's start turns it on), the plug-in runs;
  // each key goes through the desktop's routing.
  enum Focus { InChat, OnPic1 };
  struct Case {
    const char* label;
    Focus focus;
    int16_t key;
    std::vector<std::string> calls;
    std::array<int16_t, 4> values;
  } cases[] = {
      {"F2 in the chat input reaches the plug-in once", InChat, 113, {"SetKeyDown 113"}, {0, 20, 0, 0}},
      {"F6 in the chat input", InChat, 117, {"SetKeyDown 117"}, {0, 20, 0, 0}},
      {"F3 on the table, from the window", OnPic1, 114, {"SetKeyDown 114"}, {0, 20, 0, 0}},
      {"F7 is no plug-in key", InChat, 118, {}, {0, 20, 0, 0}},
      {"F1 in the chat input runs twice; the chat input's values remain", InChat, KEY_F1,
       {"SetKeyDown 112", "SetKeyDown 112"}, {-1, 1, -1, -1}},
      {"F1 on Pic1 runs twice; Pic1's values remain", OnPic1, KEY_F1, {"SetKeyDown 112", "SetKeyDown 112"},
       {-1, 1, -1, -1}},
  };
  for (const Case& k : cases) {
    BossTable s;
    auto* plugin = s.UsePlugin();
    s.Table().SetKeyPreview(true);
    if (k.focus == InChat) {
      s.c.desktop.SetFocus(s.Table().Chat);
      EXPECT_EQ(s.c.sound.g_bChatHasFocus, -1);
    } else {
      s.c.desktop.SetFocus(s.Table().Pic1);
    }
    ASSERT_TRUE(s.ui.PressKey(s.Table(), k.key)) << k.label;
    EXPECT_EQ(plugin->calls, k.calls) << k.label;
    EXPECT_EQ(s.Values(), k.values) << k.label;
  }
}

TEST(HotkeysTest, EscOpensAndClosesTheLeaveDialog) {
  SeatedTable s;
  MainForm& t = s.Table();
  auto* plugin = s.UsePlugin();
  t.Move(300, 150, 15600, 11940);
  int16_t esc = KEY_ESCAPE;
  Pic1_KeyDown(s.c, esc, 0);
  frmExit& d = s.c.forms.frmExit();
  EXPECT_TRUE(d.Visible());
  EXPECT_FALSE(d.Topmost());
  EXPECT_EQ(d.Left(), 300 + (15600 - d.Width()) / 2);
  EXPECT_EQ(d.Top(), 150 + (11940 - d.Height()) / 2);
  EXPECT_EQ(d.GetPicture(), d.Pic1.GetPicture());  // no game runs

  Pic1_KeyDown(s.c, esc, 0);
  EXPECT_FALSE(d.Visible());

  // Reopened with its picture chosen afresh.
  s.c.game.g_bGameRunning = -1;
  Pic1_KeyDown(s.c, esc, 0);
  EXPECT_TRUE(d.Visible());
  EXPECT_EQ(d.GetPicture(), d.Pic2.GetPicture());
  Pic1_KeyDown(s.c, esc, 0);
  s.c.dispatch.g_bShuffling = -1;
  Pic1_KeyDown(s.c, esc, 0);
  EXPECT_EQ(d.GetPicture(), d.Pic3.GetPicture());
  Pic1_KeyDown(s.c, esc, 0);
  s.c.dispatch.g_bShuffling = 0;
  s.c.launch.g_bSpectator = -1;
  Pic1_KeyDown(s.c, esc, 0);
  EXPECT_EQ(d.GetPicture(), d.Pic1.GetPicture());  // watching
  EXPECT_EQ(plugin->calls, std::vector<std::string>(7, "setbankstate 2"));
  EXPECT_FALSE(s.TableMinimised());
}

TEST(HotkeysTest, AltThenCOpensTheChatHistory) {
  struct Case {
    const char* label;
    std::vector<int16_t> keys;
    bool opens;
  } cases[] = {
      {"Alt, C", {KEY_ALT, KEY_C}, true},
      {"Alt, X, C", {KEY_ALT, 'X', KEY_C}, false},
      {"Alt, Esc, C: Esc leaves the Alt state alone", {KEY_ALT, KEY_ESCAPE, KEY_C}, true},
      {"C alone", {KEY_C}, false},
      {"Alt, F1, C: F1 clears it after the boss key", {KEY_ALT, KEY_F1, KEY_C}, false},
      {"Alt, Alt, C", {KEY_ALT, KEY_ALT, KEY_C}, true},
  };
  for (const Case& k : cases) {
    SeatedTable s;
    MainForm& t = s.Table();
    t.Move(600, 300, 15600, 11940);
    for (int16_t key : k.keys) Pic1_KeyDown(s.c, key, vbAltMask);
    const bool shown = s.c.forms.IsLoaded(u"Talk") && s.c.forms.Talk().Visible();
    EXPECT_EQ(shown, k.opens) << k.label;
    if (!shown) continue;
    Talk& talk = s.c.forms.Talk();
    EXPECT_TRUE(talk.Topmost()) << k.label;
    EXPECT_FLOAT_EQ(talk.Top(), 300 + t.Pic1.Top() + 0.685f * t.Pic1.Height()) << k.label;
    EXPECT_FLOAT_EQ(talk.Left(), 600 + t.Pic1.Left() + 0.3f * t.Pic1.Width()) << k.label;
    EXPECT_EQ(s.c.core.g_aAltKeyState, (std::array<int16_t, 2>{0, 0})) << k.label;
  }
}

TEST(HotkeysTest, TalkKeepsItsSize) {
  SeatedTable s;
  Talk& talk = s.c.forms.Talk();
  const float w = talk.Width(), h = talk.Height();
  for (int16_t key : {KEY_ALT, KEY_C}) Pic1_KeyDown(s.c, key, 0);
  EXPECT_EQ(talk.Width(), w);
  EXPECT_EQ(talk.Height(), h);
}

TEST(HotkeysTest, AnyOtherCodeOnlyClearsTheAltState) {
  // Codes the plug-in may hand on: besides F1, Esc, Alt and C nothing
  // happens but the Alt state clearing.
  for (int code : {-32768, -1, 0, 1, 19, 66, 68, 111, 113, 118, 255, 32767}) {
    SeatedTable s;
    s.c.core.g_aAltKeyState = {1, 1};
    int16_t key = static_cast<int16_t>(code);
    const std::vector<Window*> before = s.c.desktop.Windows();
    Pic1_KeyDown(s.c, key, 0);
    EXPECT_EQ(s.c.core.g_aAltKeyState, (std::array<int16_t, 2>{0, 0})) << code;
    EXPECT_TRUE(NewlyLoaded(s.c, before).empty()) << code;
    EXPECT_FALSE(s.TableMinimised()) << code;
    EXPECT_EQ(s.c.core.g_bAutoPlay, 0) << code;
  }
}

TEST(HotkeysTest, FailingStepIsSkippedExceptInTheWindowsHandler) {
  // The plug-in state says it runs, but there is no plug-in object.
  for (bool window : {false, true}) {
    SeatedTable s;
    s.c.props.Prop_GameDllState = 1;
    int16_t key = KEY_F1;
    if (window) {
      EXPECT_THROW(s.Table().Form_KeyDown(key, 0), RuntimeError);
      EXPECT_EQ(s.c.core.g_bAutoPlay, 0);  // it ended there
      EXPECT_FALSE(s.TableMinimised());
    } else {
      Pic1_KeyDown(s.c, key, 0);
      EXPECT_EQ(s.c.core.g_bAutoPlay, -1);
      EXPECT_TRUE(s.TableMinimised());
      EXPECT_TRUE(s.LobbyMinimised());
    }
  }
}

TEST(HotkeysTest, BossKeyWithTheLobbyGoneEndsAfterMinimising) {
  SeatedTable s;
  s.dir->Remove(s.lobby);
  int16_t key = KEY_F1;
  EXPECT_THROW(Pic1_KeyDown(s.c, key, 0), ProcessEnded);
  EXPECT_TRUE(s.TableMinimised());
  EXPECT_EQ(s.c.core.g_bAutoPlay, -1);
}

}  // namespace
}  // namespace qv
