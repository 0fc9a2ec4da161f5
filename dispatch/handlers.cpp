// The hand's branches: the deal, the bids, the plays and the settlement.
#include "dispatch/handlers.h"

#include "chat/chat.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "game/deal.h"
#include "game/messages.h"
#include "game/panel_forms.h"
#include "game/settlement.h"
#include "game/show_play.h"
#include "props/prop_plugin.h"

namespace qv {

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

// The end of the hand. Showing a kept-back settlement after the chest round,
// the video's end and the rest of the hand's close are not built yet.
void HandleSettlement(Client& c, Frame& message) {
  MainForm& t = c.forms.MainForm();
  SchedulerState& s = c.sched;
  PropsState& p = c.props;
  s.g_bParkMsg45A = -1;
  s.g_bParkMsg45B = -1;
  s.g_aParkedFrameA = {};
  s.g_aParkedFrameB = {};
  s.g_bHoldMsg21 = -1;
  t.Time_Img.SetVisible(false);
  t.Number.SetVisible(false);
  DisarmTask(s, TASK_TURN_COUNTDOWN);
  s.g_aTaskTicks[TASK_TURN_COUNTDOWN] = 0;
  Score& score = c.forms.Score();
  for (int i = 0; i < 3; ++i) {
    score.State(i).Clear();
    score.State(i + 4).Clear();
  }
  if (p.Prop_GameDllState > 0) {
    // The settlement waits for the chest round; only then is it pending.
    p.g_iSettlementStage = 1;
    p.g_aSeatExtraValue = {};
    p.g_aSeatExtraLines = {};
    p.g_aChestSeatText = {};
    if (p.g_oPropDll) p.g_oPropDll->InitShowEnd();
    c.props.g_bSettlementPending = -1;
  } else {
    ShowSettlement(c, message);
  }
  c.props.g_aPendingSettlement = message;
  c.dispatch.g_iPlayersPresent = 0;
}

// A play or pass reported by the server. The pass pictures, the clock at
// the next seat and the first play's branch are not built yet.
void HandlePlay(Client& c, Frame& message) {
  PlayMessage play;
  if (BodyFault fault = DecodePlay(message, play); fault != BodyFault::kNone)
    Raise(kErrSubscript, std::string("play refused: ") + BodyFaultText(fault));
  if (!PlayFits(c, play)) Raise(kErrSubscript, "play refused: the own hand has no room for the cards taken");
  MainForm& t = c.forms.MainForm();
  InteractionState& in = c.interaction;
  c.dispatch.g_bBiddingPhase = 0;
  c.game.g_iHintIndex = 0;
  c.game.g_bHintSearched = 0;
  auto hideShown = [&](int seat) {
    ControlArray<Image>& images = seat == 0 ? t.cardImage0 : seat == 1 ? t.cardImage1 : t.cardImage2;
    const auto& list = in.g_aShownCards[seat];
    for (int k = 0; k < list[20] && k < 20; ++k)
      if (list[k] >= 0 && list[k] <= 25) images(list[k]).SetVisible(false);
  };
  if (play.newLead == 1) {
    for (int seat = 0; seat < 3; ++seat) {
      hideShown(seat);
      const auto& frames = in.g_aSeatSlots6[seat];
      for (int i = 0; i < frames[5] && i < 5; ++i)
        if (frames[i] >= 0 && frames[i] <= 3) t.imgDravikkuang(frames[i]).SetVisible(false);
    }
  }
  if (play.cardCount > 0) {
    if (c.game.g_iLastPlaySeat >= 0 && c.game.g_iLastPlaySeat <= 2) hideShown(c.game.g_iLastPlaySeat);
    c.game.g_iLastPlaySeat = -1;
    // A player who left during the display's waits is back at the lobby.
    if (!ShowPlay(c, message)) return;
  }
  if (play.nextSeatFlag == c.game.custom[REL_SEAT_SELF].seatFlag) {
    if (play.newLead == 1) c.game.g_vLastPlayType = HAND_NONE;
    for (int i = 0; i < 3; ++i) {
      t.Operation(i).SetEnabled(true);  // a committed play left them disabled
      t.Operation(i).SetVisible(true);
    }
    c.core.g_iCountdown = play.turnSeconds;
    ArmTask(c.sched, TASK_TURN_COUNTDOWN);
    c.interaction.g_bMyTurn = -1;
    c.interaction.g_bAwaitingPlay = -1;
    c.core.g_bCountIdleTurns = -1;  // the time-out answers for the player
  } else {
    c.core.g_bCountIdleTurns = 0;
  }
}

void HandleBid(Client&, Frame&) {}

}  // namespace qv
