#include "core/main_tick.h"

#include <algorithm>

#include "core/client.h"
#include "core/countdowns.h"
#include "core/exit_forms.h"
#include "core/leave.h"
#include "core/lobby_link.h"
#include "core/login_task.h"
#include "core/main_form.h"
#include "core/transport.h"
#include "chat/chat.h"
#include "dispatch/dispatcher.h"
#include "game/clear_table.h"
#include "game/seats.h"
#include "props/plugin_poll.h"
#include "table/layout/picture_tables.h"

namespace qv {

namespace {

// The slots whose counts grow at every firing.
constexpr int kCountedSlots[] = {TASK_SEND, TASK_RECEIVE, TASK_LOGIN, TASK_FLASH, TASK_WATCHDOG,
                                 TASK_TURN_COUNTDOWN, TASK_BID_COUNTDOWN, TASK_BUBBLE};

bool Due(const SchedulerState& s, int slot) {
  return s.g_aTaskEnabled[slot] && s.g_aTaskTicks[slot] >= kTaskPeriod[slot];
}

void Fold(SchedulerState& s, int slot) {
  if (kTaskPeriod[slot] > 0 && s.g_aTaskTicks[slot] >= kTaskPeriod[slot]) s.g_aTaskTicks[slot] = 0;
}

// Queued frames go out only on an open frame stream whose login or reconnect
// frame has been written on this connection.
bool StreamOpen(Client& c) {
  return c.Winsock1.State() == Winsock::sckConnected && c.net.g_bDirectReceive &&
         c.net.loginWrittenOn == c.Winsock1.ConnectionId();
}

void SendTask(Client& c) {
  TransportState& n = c.net;
  SchedulerState& s = c.sched;
  if (RingWaiting(n.g_iSendWritePos, n.g_iSendReadPos) < kFrameSize) {
    DisarmTask(s, TASK_SEND);
  } else if (StreamOpen(c)) {
    Frame f;
    for (int i = 0; i < kFrameSize; ++i) {
      f[i] = n.g_aSendRing[n.g_iSendReadPos];
      n.g_iSendReadPos = (n.g_iSendReadPos + 1) % kRingSize;
    }
    const int code8 = FrameU16BE(f, 8) / 8;
    if (f[kFrameMsgNo] == MSG_PROP_REQUEST && s.g_bParkMsg45A && code8 == 129) {
      s.g_bParkMsg45A = 0;
      s.g_aParkedFrameA = f;
    } else if (f[kFrameMsgNo] == MSG_PROP_REQUEST && s.g_bParkMsg45B && code8 == 386) {
      s.g_bParkMsg45B = 0;
      s.g_aParkedFrameB = f;
    } else {
      c.Winsock1.SendData(f.data(), f.size());
      if (f[kFrameMsgNo] == MSG_PLAYER_STATE && f[15] == PLAYER_STATE_LEAVE) HandBackToLobby(c);
    }
  }
  s.g_aTaskTicks[TASK_SEND] = 0;
}

void ReceiveTask(Client& c) {
  TransportState& n = c.net;
  SchedulerState& s = c.sched;
  if (c.game.g_bGameRunning) {
    if (++s.g_iRecvSilenceTicks >= kRecvSilenceLimit) {
      // About 500 seconds without a frame during a game: give up the table.
      HandBackToLobby(c);
      c.game.g_bTableCleared = 0;
      DisconnectTable(c);
      ResetHandState(c.game);
      ClearTable(c);
      s.g_iRecvSilenceTicks = 0;
    }
  }
  if (RingWaiting(n.g_iRecvWritePos, n.g_iRecvReadPos) >= kFrameSize) {
    const int32_t at = n.g_iRecvReadPos;
    for (int i = 0; i < kFrameSize; ++i) n.g_aRecvFrame[i] = n.g_aRecvRing[(at + i) % kRingSize];
    n.g_iRecvReadPos = (at + kFrameSize) % kRingSize;
    if (FrameU8(n.g_aRecvFrame, kFrameMsgNo) == MSG_PLAYER_REMOVED && s.g_bHoldMsg21) {
      n.g_iRecvReadPos = at;  // stays at the head of the ring
    } else {
      DispatchFrame(c, n.g_aRecvFrame);
    }
    if (c.game.g_bGameRunning) s.g_iRecvSilenceTicks = 0;
  }
  s.g_aTaskTicks[TASK_RECEIVE] = RingWaiting(n.g_iRecvWritePos, n.g_iRecvReadPos) >= kFrameSize ? 1 : 0;
}

void FlashTask(Client& c) {
  SchedulerState& s = c.sched;
  Image& button = c.forms.MainForm().AnNiu(1);
  if (s.g_iChatFlashCount < 1) {
    LoadResourcePicture(c, c.layout.g_aAnNiuPicIds[2], u"GIF", button);
    DisarmTask(s, TASK_FLASH);
    s.g_aTaskTicks[TASK_FLASH] = 0;
  } else {
    LoadResourcePicture(c, c.layout.g_aAnNiuPicIds[s.g_iChatFlashCount % 2 ? 2 : 3], u"GIF", button);
    --s.g_iChatFlashCount;
  }
}

void WatchdogTask(Client& c) {
  SchedulerState& s = c.sched;
  if (c.Winsock1.State() != Winsock::sckConnected) {
    if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->rec_state(3, 0);
    c.lobby.g_iLobbyHwnd = FindHall(c);
    if (c.lobby.g_iLobbyHwnd == 0) c.process.End(0, "the link is down and the lobby window is gone");
    if (s.g_bReconnectAllowed) {
      s.g_bCountdownsOn = 0;
      DisarmTask(s, TASK_WATCHDOG);
      s.g_aTaskTicks[TASK_WATCHDOG] = 0;
      // A window that gave up (both timers off) would do nothing more: it
      // goes, and the load starts a fresh round. One counting down or
      // attempting is left alone.
      if (Window* w = c.forms.Loaded(u"frmReconnect")) {
        auto& gaveUp = static_cast<frmReconnect&>(*w);
        if (!gaveUp.TimerReconnect.Enabled() && !gaveUp.TimerCount.Enabled()) gaveUp.Unload();
      }
      c.forms.frmReconnect();  // loaded hidden; it reconnects by itself
    }
  }
  s.g_aTaskTicks[TASK_WATCHDOG] = 0;
}

void BubbleTask(Client& c) {
  SchedulerState& s = c.sched;
  MainForm& table = c.forms.MainForm();
  if (s.g_iSpeakSeat == 1 || s.g_iSpeakSeat == 2) table.Speak(s.g_iSpeakSeat).SetVisible(false);
  table.Words.SetVisible(false);
  s.g_aTaskTicks[TASK_BUBBLE] = 0;
}

}  // namespace

void TimerBong_Timer(Client& c) {
  SchedulerState& s = c.sched;
  // One firing at a time, whatever a task's waits let run.
  if (s.inTick) return;
  s.inTick = true;
  struct Leave {
    SchedulerState& s;
    ~Leave() { s.inTick = false; }
  } leave{s};

  c.forms.MainForm().TimerBong.SetEnabled(false);
  for (int slot : kCountedSlots) ++s.g_aTaskTicks[slot];

  if (Due(s, TASK_SEND)) SendTask(c);
  Fold(s, TASK_SEND);
  if (Due(s, TASK_RECEIVE)) ReceiveTask(c);
  Fold(s, TASK_RECEIVE);
  if (Due(s, TASK_LOGIN)) {
    if (const int16_t entry = LoginTask(c); entry >= 0) MarkChosenDialect(c, entry);
    s.g_aTaskTicks[TASK_LOGIN] = 0;
  }
  Fold(s, TASK_LOGIN);
  if (Due(s, TASK_FLASH)) FlashTask(c);
  Fold(s, TASK_FLASH);
  TurnCountdownTask(c);
  Fold(s, TASK_TURN_COUNTDOWN);
  BidCountdownTask(c);
  Fold(s, TASK_BID_COUNTDOWN);
  if (Due(s, TASK_WATCHDOG)) WatchdogTask(c);
  Fold(s, TASK_WATCHDOG);
  if (Due(s, TASK_BUBBLE)) BubbleTask(c);
  Fold(s, TASK_BUBBLE);
  if (c.props.g_bPropReady) PluginPollSection(c);

  // The window may have been unloaded underneath; the next reference loads
  // it afresh, so only a loaded table gets its tick back.
  if (MainForm* table = c.forms.LoadedMainForm()) table->TimerBong.SetEnabled(true);
}

}  // namespace qv
