// Branches whose handling is not built yet take the frame and do no more
// than the link and the reconnection need of them.
#include "dispatch/handlers.h"

#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "game/deal.h"
#include "game/messages.h"
#include "game/settlement.h"
#include "game/show_play.h"
#include "props/prop_plugin.h"

namespace qv {

namespace {
constexpr int kReplyResult = 15;
}  // namespace

// The hand start around the deal. Opening the camera, the parked plug-in
// frames, restoring a minimised table, the ready marks and the action
// buttons of the hand start are not built yet.
void HandleDeal(Client& c, Frame& message) {
  DealMessage deal;
  if (BodyFault fault = DecodeDeal(message, deal); fault != BodyFault::kNone)
    Raise(kErrSubscript, std::string("deal refused: ") + BodyFaultText(fault));
  DispatchState& d = c.dispatch;
  MainForm& t = c.forms.MainForm();
  d.g_iFeeTextOnly = deal.feeTextOnly == 1 ? 1 : 0;
  d.g_sFeeText = deal.feeText;
  d.g_iGameSerial = deal.gameSerial;
  c.sched.g_bHoldMsg21 = 0;
  d.g_iInHand = 1;
  t.TimerKeepAlive.SetEnabled(false);
  d.g_sWealthMultiple = d.isWealthMutiple != 0 ? t.lbwealth.Caption() : u"1";
  for (int s = 0; s < 3; ++s) d.g_aInitialCoins[s] = c.players.g_aPlayerInfo[s].coins;
  DealCards(c, message);
  c.game.g_bGameRunning = c.core.g_bLeaving == -1 ? 0 : -1;
}

// A play or pass reported by the server. The pass pictures, the new lead's
// hides, the clock at the next seat and the first play's branch are not
// built yet.
void HandlePlay(Client& c, Frame& message) {
  PlayMessage play;
  if (BodyFault fault = DecodePlay(message, play); fault != BodyFault::kNone)
    Raise(kErrSubscript, std::string("play refused: ") + BodyFaultText(fault));
  if (play.cardCount > 0) ShowPlay(c, message);
  if (play.nextSeatFlag == c.game.custom[REL_SEAT_SELF].seatFlag) {
    MainForm& t = c.forms.MainForm();
    if (play.newLead == 1) c.game.g_vLastPlayType = HAND_NONE;
    for (int i = 0; i < 3; ++i) {
      t.Operation(i).SetEnabled(true);  // a committed play left them disabled
      t.Operation(i).SetVisible(true);
    }
    c.core.g_iCountdown = play.turnSeconds;
    ArmTask(c.sched, TASK_TURN_COUNTDOWN);
    c.interaction.g_bMyTurn = -1;
    c.interaction.g_bAwaitingPlay = -1;
  }
}

void HandleCoinsSelf(Client&, Frame&) {}
void HandleCoinsOther(Client&, Frame&) {}
void HandleBid(Client&, Frame&) {}
// Stands for the settlement's branch: only its hand-over to the props
// plug-in (kept back while the plug-in runs, else shown at once).
void HandleSettlement(Client& c, Frame& message) {
  PropsState& p = c.props;
  if (p.Prop_GameDllState > 0) {
    p.g_iSettlementStage = 1;
    p.g_aSeatExtraValue = {};
    p.g_aSeatExtraLines = {};
    p.g_aChestSeatText = {};
    if (p.g_oPropDll) p.g_oPropDll->InitShowEnd();
  } else {
    ShowSettlement(c, message);
  }
  p.g_aPendingSettlement = message;
  p.g_bSettlementPending = -1;
}
void HandlePlayerState(Client&, Frame&) {}
// Stands for the login reply: an accepted login allows reconnecting and
// starts the countdowns.
void HandleLoginReply(Client& c, Frame& f) {
  c.core.g_bLeaving = 0;
  if (f[kReplyResult] == 1) {
    c.sched.g_bCountdownsOn = -1;
    c.sched.g_bReconnectAllowed = -1;
  }
}
void HandleChat(Client&, Frame&) {}
// Stands for the player arrival: only the props plug-in's start, or its
// refusal for the rest of the run (byte 255 set, or props switched off).
void HandlePlayerInfo(Client& c, Frame& message) {
  if (message[255] == 0 && c.launch.Prop_swicth == 1) {
    if (c.props.Prop_GameDllState == PROP_STATE_OFF) StartPropPlugin(c);
  } else {
    c.props.Prop_GameDllState = PROP_STATE_UNAVAILABLE;
  }
}
void HandlePlayerRemoved(Client&, Frame&) {}
void HandleTableClosed(Client&, Frame&) {}
void HandleReady(Client&, Frame&) {}
// Stands for the reconnect reply: an accepted request starts the countdowns
// and lengthens the leave wait.
void HandleReconnectReply(Client& c, Frame& f) {
  if (f[kReplyResult] == 1) {
    c.sched.g_bCountdownsOn = -1;
    c.core.g_bReconnected = -1;
  }
}

}  // namespace qv
