#include "core/leave.h"

#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/client_frames.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/transport.h"
#include "core/waits.h"
#include "game/panel_forms.h"
#include "props/prop_plugin.h"
#include "video/frm_video.h"
#include "dispatch/session.h"

namespace qv {

namespace {

// A seat's member of a table control array; the layout makes those of the
// other seats, and a table not laid out yet has none to clear.
template <class Array, class F>
void OnMember(Array& array, int index, F&& f) {
  if (array.Exists(index)) f(array(index));
}

// The parts of a player record that leaving clears; account, extra text,
// voice code, gender tag and seat value stay.
void ClearPlayerRecord(PlayerInfo& p, bool voiceSlotToo) {
  p.nickname.clear();
  p.avatar.clear();
  p.location.clear();
  p.level.clear();
  if (voiceSlotToo) p.voiceNo.clear();
  p.gender = 0;
  p.score = p.credit = p.coins = p.extraAmount = 0.0;
  p.extraValue1 = p.extraValue2 = p.extraValue3 = 0.0;
  p.loginCount = p.dropCount = p.wins = p.losses = 0;
}

// Video chat stops, seat by seat.
void StopVideoChat(Client& c) {
  MainForm& t = c.forms.MainForm();
  VideoState& v = c.video;
  if (v.g_bCapturing) {
    t.vcap1.StopCapture();
    t.vcap1.SetVisible(false);
    t.PicLocal(0).SetVisible(false);
    t.Tiplbl.SetVisible(false);
  }
  for (int seat = 1; seat <= 2; ++seat) {
    v.g_aVideoSeatStateA[seat - 1] = 0;
    v.g_aVideoSeatStateC[seat - 1] = 0;
    v.g_aVideoSeatStateB[seat - 1] = 0;
    t.PicLocal(seat).SetVisible(false);
    t.ImgShow(seat).SetVisible(false);
    t.ImgKuang(seat).SetVisible(false);
    t.vshow1(seat).SetVisible(false);
    t.P2PSocket1.CloseChannel(static_cast<int16_t>(seat));
    c.game.custom[seat].name.clear();
    if (Window* remote = c.forms.Loaded(seat == 1 ? u"frm_Remote1" : u"frm_Remote2")) {
      remote->Hide();
      remote->Unload();
    }
  }
  v.g_aRemoteFrame1.clear();
  v.g_aRemoteFrame2.clear();
  t.P2PSocket1.Logout();
}

}  // namespace

void LeaveTable(Client& c) {
  MainForm& t = c.forms.MainForm();
  Frame leave = LeaveFrame(c);

  if (c.core.g_bVideoOn) StopVideoChat(c);

  for (int slot : {0, 1, 2, 3, 5, 6, 7, 8, 9}) DisarmTask(c.sched, slot);
  c.sched.g_aTaskTicks[TASK_WATCHDOG] = 0;
  c.sched.g_aTaskTicks[TASK_STOPWATCH] = 0;
  t.TimerBong.SetEnabled(false);
  t.TimerKeepAlive.SetEnabled(false);

  if (c.Winsock1.State() == Winsock::sckConnected) WriteFrameToSocket(c, leave);
  WaitSeconds(c.loop, c.core.g_bReconnected ? 0.8f : 0.4f);

  c.sched.g_bReconnectAllowed = 0;
  ResetSeatChange(c);
  c.video.g_bCapturing = 0;
  c.video.g_bCameraFlagA = 0;
  c.video.g_bCameraFlagB = 0;
  t.WebBrowser3.SetVisible(false);
}

void DisconnectTable(Client& c) {
  MainForm& t = c.forms.MainForm();
  SchedulerState& s = c.sched;
  c.game.g_bGameRunning = 0;
  c.interaction.g_aAnNiuState[2] = -1;

  for (int slot : {0, 1, 2, 3, 5}) DisarmTask(s, slot);
  s.g_aTaskTicks[TASK_WATCHDOG] = 0;
  for (int slot : {6, 7, 8}) DisarmTask(s, slot);
  s.g_aTaskTicks[TASK_STOPWATCH] = 0;
  DisarmTask(s, TASK_BUBBLE);
  c.core.g_bBidPending = 0;

  t.TimerBong.SetEnabled(false);
  t.TimerKeepAlive.SetEnabled(false);
  t.TimerKeepAlive.SetInterval(5000);
  s.g_bHoldMsg21 = 0;
  t.Sysmsg(0).Clear();
  t.Sysmsg(1).Clear();
  t.imgDipaiTask.SetVisible(false);
  t.lblShow.SetVisible(false);

  c.Winsock1.Close();
  c.login.g_bSocketConnected = 0;
  c.core.g_bHiddenByBossKey = 0;
  c.core.g_iIdleTurns = 0;
  // The close takes the socket out of state 7 at once; events run while it
  // has not.
  while (c.Winsock1.State() == Winsock::sckConnected) c.loop.PumpOnce();

  for (int seat = 0; seat < 3; ++seat) {
    OnMember(t.Tou, seat, [](Image& i) { i.SetPicture(Picture{}); });
    for (auto* labels : {&t.Nid, &t.Cash, &t.Level}) OnMember(*labels, seat, [](Label& l) { l.SetCaption(u""); });
    c.game.custom[seat].name.clear();
    c.game.custom[seat].seatFlag = 0;
    ClearPlayerRecord(c.players.g_aPlayerInfo[seat], true);
  }
  for (int voice = 1; voice <= 3; ++voice) c.players.g_aVoiceSlotUsed[voice] = 0;  // the voice slots are 1-3

  for (int seat = 0; seat < 3; ++seat) {
    Hero& hero = c.forms.Hero();
    hero.Tou(seat).SetPicture(Picture{});
    hero.ID(seat).SetCaption(u"");
    hero.Num.Clear();
    hero.Grade(seat).Clear();
    hero.sunScore(seat).SetCaption(u"");
    hero.Hide();
    Score& score = c.forms.Score();
    score.Tou(seat).SetPicture(Picture{});
    score.ID(seat).SetCaption(u"");
    score.State(seat).Clear();
    score.State(seat + 4).Clear();
    score.Hide();
    c.game.g_aTotalScore[seat] = 0;
    OnMember(t.OK, seat, [](Image& i) { i.SetVisible(false); });
    OnMember(t.Speak, seat, [](Image& i) { i.SetVisible(false); });
  }
  c.forms.Talk().Text1.Clear();

  c.interaction.g_bAwaitFirstReady = -1;
  c.dispatch.g_iPlayersPresent = 0;
  c.game.g_bGameRunning = 0;
  c.interaction.g_bWord1Hover = 0;
  c.interaction.g_bWord2Hover = 0;
  for (int i = 0; i <= 3; ++i) OnMember(t.imgDravik, i, [](Image& w) { w.SetVisible(false); });
  for (Window* bubble : c.desktop.FindByCaption(u"speakbox")) bubble->Unload();
  c.dispatch.g_iHandCount = 0;
  if (c.props.Prop_GameDllState > 0) StopPropPlugin(c, 0);
  t.Chat.SetText(u"");
  t.SetWindowState(vbMinimized);
  t.lbwealth.SetCaption(u"0");
  t.lbwealth.SetVisible(false);
  t.Imgwealth.SetVisible(false);
  c.game.g_aWealthFactor = {};
}

void CloseTableOnExit(Client& c) {
  MainForm& t = c.forms.MainForm();
  t.TimerBong.SetEnabled(false);
  c.game.g_bGameOverPending = -1;
  c.interaction.g_aAnNiuState[2] = 0;
  for (int seat = 1; seat <= 2; ++seat) {
    OnMember(t.OK, seat, [](Image& i) { i.SetVisible(false); });
    OnMember(t.Tou, seat, [](Image& i) { i.SetPicture(Picture{}); });
    t.Sysmsg(0).Clear();
    c.game.custom[seat].name.clear();
    c.dispatch.g_aPeerNames[seat - 1].clear();
    ClearPlayerRecord(c.players.g_aPlayerInfo[seat], false);
  }
  c.Winsock1.Close();
  SleepSeconds(c.loop, 2.0f);
  c.dispatch.g_iHandCount = 0;
  ResetRings(c);
  c.dispatch.g_iPlayersPresent = 0;
  ShowOtherExitNotice(c);
}

}  // namespace qv
