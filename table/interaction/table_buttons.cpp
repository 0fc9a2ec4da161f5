#include "table/interaction/table_buttons.h"

#include "chat/chat.h"
#include "chat/chat_forms.h"
#include "chat/sound.h"
#include "core/client.h"
#include "core/exit_forms.h"
#include "core/leave.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/transport.h"
#include "core/client_frames.h"
#include "dispatch/session.h"
#include "game/clear_table.h"
#include "game/panel_forms.h"
#include "game/seats.h"
#include "table/layout/vos_set.h"
#include "table/interaction/clock.h"

namespace qv {

namespace {

enum AnNiuButton : int16_t {
  ANNIU_SEND = 0,
  ANNIU_CHAT = 1,
  ANNIU_READY = 2,
  ANNIU_SETTINGS = 3,
  ANNIU_BOSS_KEY = 4,
  ANNIU_SCORE = 5,
  ANNIU_ROUNDS = 6,
  ANNIU_RULES = 7,
  ANNIU_LEAVE = 8,
};
constexpr int16_t kAnNiuCount = 9;
constexpr int16_t kBidButtons = 4;
constexpr int kPassPicture = 6;  // the action buttons' pass picture, for the decline button

bool BeforeFirstHand(const Client& c) {
  return c.dispatch.g_iHandCount < 1 && c.interaction.g_bAwaitFirstReady;
}

// Entries of g_aAnNiuPicIds (normal; the highlight is one on) and of
// g_aAnNiuDownPicIds (pressed).
int AnNiuNormalEntry(const Client& c, int16_t index) {
  if (index == ANNIU_READY) return BeforeFirstHand(c) ? 4 : 6;
  return index < ANNIU_READY ? 2 * index : 2 * index + 2;
}
int AnNiuPressedEntry(const Client& c, int16_t index) {
  if (index == ANNIU_READY) return BeforeFirstHand(c) ? 9 : 2;
  return index;
}

void LoadAnNiuEntry(Client& c, int16_t index, int entry, bool pressed) {
  const std::u16string& id =
      pressed ? c.layout.g_aAnNiuDownPicIds[entry] : c.layout.g_aAnNiuPicIds[entry];
  LoadResourcePicture(c, id, u"GIF", c.forms.MainForm().AnNiu(index));
}

bool ValidAnNiu(int16_t index) { return index >= 0 && index < kAnNiuCount; }

void Ready(Client& c) {
  MainForm& t = c.forms.MainForm();
  InteractionState& in = c.interaction;
  GameState& g = c.game;
  in.g_bAwaitFirstReady = 0;
  if (in.g_aAnNiuState[ANNIU_READY]) return;
  LoadAnNiuEntry(c, ANNIU_READY, 6, false);
  t.OK(0).SetVisible(true);
  t.OK(0).ZOrder(0);
  t.imgDipaiTask.SetVisible(false);
  DisarmTask(c.sched, TASK_BID_COUNTDOWN);
  HideClock(c);
  in.g_aAnNiuState[ANNIU_READY] = -1;
  if (g.g_bGameOverPending == -1) {
    // The table was closed by another player's exit and the player stayed:
    // the next hand starts from a new connection.
    g.g_bGameOverPending = 0;
    t.TimerBong.SetEnabled(false);
    if (Window* notice = c.forms.Loaded(u"frmOtherExit"); notice && notice->Visible()) notice->Unload();
    g.g_bTableCleared = 0;
    DisconnectTable(c);
    ResetHandState(g);
    ClearTable(c);
  }
  if (!g.g_bTableCleared) {
    ClearTable(c);
    InitHandState(g);
    g.g_bTableCleared = -1;
  }
  Frame ready = ReadyFrame(c);
  SendFrame(c, ready);
  if (c.dispatch.g_bShuffleRequested && c.dispatch.g_bShuffleAllowed) {
    StartSeatChangeDisplay(c);
    c.dispatch.g_bShuffleRequested = 0;
  }
}

void TellPluginBankState(Client& c) {
  if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->setbankstate(2);
}

void ToggleSettings(Client& c) {
  TellPluginBankState(c);
  VosSet& settings = c.forms.VosSet();
  if (settings.Visible()) {
    settings.Hide();
    return;
  }
  MainForm& t = c.forms.MainForm();
  settings.SetLeft(t.Left() + t.Pic1.Left() + t.Pic1.Width() - settings.Width());
  settings.SetTop(t.Top() + t.Pic1.Top() + t.Pic1.Height() - settings.Height() - 1700 * c.layout.g_dScaleX);
  settings.Show();
}

// The score sheet and the list of rounds, centred on the table.
void TogglePanel(Client& c, Window& panel) {
  if (panel.Visible()) {
    panel.Hide();
  } else {
    CentreOverTable(c, panel);
    panel.Show();
  }
  TellPluginBankState(c);
}

void BossKey(Client& c) {
  MainForm& t = c.forms.MainForm();
  int16_t key = 112;
  t.Form_KeyDown(key, 0);
  t.SetWindowState(vbMinimized);
  c.forms.Hero().Hide();
  c.forms.Score().Hide();
  c.forms.Talk().Hide();
  c.forms.huifu().Hide();
  c.forms.VosSet().Hide();
}

void OpenOrCloseLeaveDialog(Client& c) {
  TellPluginBankState(c);
  frmExit& dialog = c.forms.frmExit();
  if (dialog.Visible()) {
    dialog.Hide();
    return;
  }
  c.desktop.SetWindowPos(dialog.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  CentreOverTable(c, dialog);
  dialog.SetPicture(Picture{});
  const bool noGame = c.game.g_bGameRunning == 0 || c.launch.g_bSpectator;
  dialog.SetPicture(noGame ? dialog.Pic1.GetPicture() : dialog.Pic2.GetPicture());
  dialog.Show();
}

}  // namespace

void LoadAnNiuNormalPicture(Client& c, int16_t index) {
  if (!ValidAnNiu(index)) return;
  LoadAnNiuEntry(c, index, AnNiuNormalEntry(c, index), false);
}

void LoadJiaofenNormalPicture(Client& c, int16_t index) {
  Image& button = c.forms.MainForm().btnJiaofen(index);
  if (index == kBidButtons - 1)
    LoadResourcePicture(c, c.layout.g_aOperationPicIds[kPassPicture], u"GIF", button);
  else
    LoadResourcePicture(c, c.layout.g_aJiaofenPicIds[2 * index], u"GIF", button);
}

void AnNiu_Click(Client& c, int16_t index) {
  switch (index) {
    case ANNIU_SEND: {
      Frame frame{};
      SendChatLine(c, frame);
      break;
    }
    case ANNIU_CHAT:
      ToggleTalkWindow(c);
      break;
    case ANNIU_READY:
      Ready(c);
      break;
    case ANNIU_SETTINGS:
      ToggleSettings(c);
      break;
    case ANNIU_BOSS_KEY:
      BossKey(c);
      break;
    case ANNIU_SCORE:
      TogglePanel(c, c.forms.Score());
      break;
    case ANNIU_ROUNDS:
      TogglePanel(c, c.forms.Hero());
      break;
    case ANNIU_RULES:
      c.shell.ShellExecuteA(c.forms.MainForm().hWnd(), u"Open", kRulesPage, u"0", u"0", 0);
      break;
    case ANNIU_LEAVE:
      OpenOrCloseLeaveDialog(c);
      break;
    default:
      break;
  }
}

void AnNiu_MouseMove(Client& c, int16_t index, int16_t, int16_t, float, float) {
  if (!ValidAnNiu(index)) return;
  bool& hover = c.interaction.g_aAnNiuHover[index];
  if (hover) return;
  hover = true;
  LoadAnNiuEntry(c, index, AnNiuNormalEntry(c, index) + 1, false);
}

void AnNiu_MouseDown(Client& c, int16_t index, int16_t, int16_t, float, float) {
  if (!ValidAnNiu(index) || !c.interaction.g_aAnNiuHover[index]) return;
  LoadAnNiuEntry(c, index, AnNiuPressedEntry(c, index), true);
}

void AnNiu_MouseUp(Client& c, int16_t index, int16_t, int16_t, float, float) {
  if (!ValidAnNiu(index) || !c.interaction.g_aAnNiuHover[index]) return;
  LoadAnNiuEntry(c, index, AnNiuNormalEntry(c, index) + 1, false);
}

void btnJiaofen_Click(Client& c, int16_t index) {
  if (!c.sched.g_bCountdownsOn) return;
  MainForm& t = c.forms.MainForm();
  c.core.g_bBidPending = 0;
  HideClock(c);
  DisarmTask(c.sched, TASK_BID_COUNTDOWN);
  c.sched.g_aTaskTicks[TASK_BID_COUNTDOWN] = 0;
  const uint8_t answer = index >= 0 && index <= 2 ? BID_ANSWER_CALL : BID_ANSWER_PASS;
  Frame frame = BidAnswerFrame(c, answer);
  SendFrame(c, frame);
  for (int16_t i = 0; i < kBidButtons; ++i) {
    t.btnJiaofen(i).SetVisible(false);
    t.btnJiaofen(i).SetEnabled(false);
  }
}

void btnJiaofen_MouseMove(Client& c, int16_t index, int16_t, int16_t, float, float) {
  if (index < 0 || index >= kBidButtons) return;
  bool& hover = c.interaction.g_aJiaofenHover[index];
  if (hover) return;
  hover = true;
  Image& button = c.forms.MainForm().btnJiaofen(index);
  if (index == kBidButtons - 1)
    LoadResourcePicture(c, c.layout.g_aOperationPicIds[kPassPicture + 1], u"GIF", button);
  else
    LoadResourcePicture(c, c.layout.g_aJiaofenPicIds[2 * index + 1], u"GIF", button);
}

}  // namespace qv
