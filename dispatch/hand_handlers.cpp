// The hand's branches of the dispatcher: its start (1), the bidding (2), the
// plays and passes (6) and the settlement (9).
//
// Each branch checks what it will index before it changes anything: a deal
// or a play whose counts do not fit the table is refused as a whole (the
// dispatcher's error path). Within the bidding, bottom cards that would not
// fit the own hand, or that come before any deal, are left out and the rest
// of the call goes on; a card count beyond a seat's 27 entries is ignored.
#include <algorithm>
#include <string>

#include "chat/sound.h"
#include "core/client.h"
#include "core/exit_forms.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "dispatch/handlers.h"
#include "game/deal.h"
#include "game/messages.h"
#include "game/panel_forms.h"
#include "game/settlement.h"
#include "game/show_play.h"
#include "platform/text/gbk.h"
#include "props/chest_round.h"
#include "table/interaction/action_buttons.h"
#include "table/interaction/hand_cards.h"
#include "table/interaction/played_cards.h"
#include "table/layout/picture_tables.h"
#include "video/frm_video.h"
#include "video/video.h"
#include "table/interaction/clock.h"

namespace qv {

namespace {

constexpr int32_t kMarkerFemale = 197;
constexpr int32_t kMarkerMale = 196;
void ShowButton(Image& button) {
  button.SetEnabled(true);
  button.SetVisible(true);
  button.ZOrder(0);
}

// A call by the own seat: the two bottom cards join the hand raised, beside
// entry 0's picture, and the hand is sorted again. Cards that would not fit
// the hand's 27 entries, or a hand with no picture yet (no deal), take none.
void TakeBottomCards(Client& c, const BidMessage& bid) {
  MainForm& t = c.forms.MainForm();
  SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  if (own.cardCount < 0 || own.cardCount + 2 > kSeatCardCapacity) return;
  if (own.cards[0].slot < 0 || !t.cardImage0.Exists(own.cards[0].slot)) return;
  for (int m = 0; m < 2; ++m) {
    const int n = own.cardCount + m;
    if (!t.cardImage0.Exists(n)) return;
  }
  const float width = t.cardImage0(0).Width();
  const float left0 = t.cardImage0(own.cards[0].slot).Left();
  for (int m = 0; m < 2; ++m) {
    const int n = own.cardCount + m;
    own.cards[n].code = bid.bottomCards[m];
    own.cards[n].slot = static_cast<int16_t>(n);
    ShowCardPicture(c, 0, own.cards[n].slot, CardPicCode(own.cards[n].code));
    Image& image = t.cardImage0(n);
    image.SetLeft(left0 + 0.22f * n * width);
    image.SetTop(c.game.g_iCardTop - image.Height() / 5);
    image.SetVisible(true);
    image.ZOrder(0);
  }
  own.cardCount = static_cast<int16_t>(own.cardCount + 2);
  SortHandByRank(c, 0, own.cardCount, true, 0);
}

// The landlord decided by a call of `seat`.
void SetLandlord(Client& c, const BidMessage& bid, int seat) {
  MainForm& t = c.forms.MainForm();
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  const uint8_t own = c.game.custom[REL_SEAT_SELF].seatFlag;
  c.game.custom[seat].isLandlord = -1;
  PlayerInfo& info = c.players.g_aPlayerInfo[seat];
  info.genderTag = info.gender == 0 ? 2 : 3;
  if (seat == REL_SEAT_SELF) TakeBottomCards(c, bid);
  for (int m = 0; m < 3; ++m) {
    const int s = RelSeatOfFlag(bid.countSeatFlags[m] & 7, own);
    const int count = bid.seatCardCounts[m];
    if (count <= kSeatCardCapacity) c.game.custom[s].cardCount = static_cast<int16_t>(count);
  }
  c.game.g_iNextCardImage = c.game.custom[REL_SEAT_SELF].cardCount;

  ucAniGIF& marker = t.UcDiZhu;
  if (seat == REL_SEAT_SELF) {
    marker.SetTop((c.layout.g_dScaleX == 1.0f ? 527 : 490) * sy);
    marker.SetLeft(130 * sx);
  } else {
    marker.SetTop(180 * sy);
    marker.SetLeft((seat == REL_SEAT_LEFT ? 150 : 810) * sx);
    marker.SetVisible(false);
  }
  marker.SetVisible(false);
  std::span<const uint8_t> bytes = c.desktop.resources.Data(u"GIF", info.gender == 0 ? kMarkerFemale : kMarkerMale);
  marker.SetVisible(true);
  marker.ZOrder(0);
  marker.SetLoops(0);
  marker.LoadAnimatedGIF_Array(bytes);
}

}  // namespace

// ---- Message 1: the hand starts ------------------------------------------------

void HandleDeal(Client& c, const DealMessage& deal) {
  DispatchState& d = c.dispatch;
  SchedulerState& s = c.sched;
  MainForm& t = c.forms.MainForm();

  OpenLocalVideo(c);
  LoginVideoServer(c);

  // The plug-in requests held back since the last hand go out now, once.
  if (FrameU8(s.g_aParkedFrameA, kFrameMsgNo) != 0 && !s.g_bParkMsg45A) {
    SendFrame(c, s.g_aParkedFrameA);
    s.g_aParkedFrameA[kFrameMsgNo] = 0;
  }
  if (FrameU8(s.g_aParkedFrameB, kFrameMsgNo) != 0 && !s.g_bParkMsg45B) {
    SendFrame(c, s.g_aParkedFrameB);
    s.g_aParkedFrameB[kFrameMsgNo] = 0;
  }
  s.g_bHoldMsg21 = 0;
  d.g_iInHand = 1;
  d.g_bShuffleAllowed = 0;
  s.g_bParkMsg45B = 0;

  if (c.props.Prop_GameDllState != PROP_STATE_OFF) ResetChests(c);

  if (t.WindowState() != vbNormal && !c.core.g_bFastBid) {
    t.SetWindowState(vbNormal);
    MinimizeHall(c);
    if (t.Visible() && t.Enabled()) t.SetFocus();
  }

  d.g_aPeerNames[0] = c.game.custom[REL_SEAT_LEFT].name;
  d.g_aPeerNames[1] = c.game.custom[REL_SEAT_RIGHT].name;
  // The serial's four bytes as they came, also with byte 271 of 0x80 or
  // more; the reconnect request gives them back unchanged.
  d.g_iGameSerial = deal.gameSerial;
  d.g_bTimeLimit = -1;
  // The second video path: a changed video setting logs in to the video
  // server again while the switch is on.
  if (c.video.g_bVideoOff == 0 && d.g_iChangeNum > 0) {
    if (c.core.g_bVideoOn != 0) {
      c.video.g_bVideoServerOnline = 0;
      c.video.g_bVideoPeersRequested = 0;
      t.P2PSocket1.Login(c.game.custom[REL_SEAT_SELF].name);
    }
    d.g_iChangeNum = 0;
  }

  t.TimerKeepAlive.SetEnabled(false);
  if (c.forms.frmExit().Visible()) c.forms.frmExit().Unload();
  LoadResourcePicture(c, c.layout.g_aAnNiuPicIds[6], u"GIF", t.AnNiu(2));
  DisarmTask(s, TASK_BID_COUNTDOWN);
  s.g_aTaskTicks[TASK_BID_COUNTDOWN] = 0;
  DisarmTask(s, TASK_TURN_COUNTDOWN);
  c.interaction.g_aAnNiuState[2] = -1;
  c.interaction.g_bSortByRank = -1;
  for (int i = 0; i < 3; ++i) t.OK(i).SetVisible(false);
  for (int i = 0; i < 3; ++i) t.lbfont(i).SetVisible(false);
  d.g_iFeeTextOnly = deal.feeTextOnly == 1 ? 1 : 0;
  d.g_sFeeText = deal.feeText;

  DealCards(c, deal);
  if (c.core.g_bLeaving == -1) {
    c.game.g_bGameRunning = 0;
    return;
  }
  c.game.g_bGameRunning = -1;
  c.interaction.g_bPlaysShown = -1;
  c.interaction.g_bAwaitFirstReady = 0;
  for (int i = 3; i <= 5; ++i) {
    t.Operation(i).SetVisible(true);
    t.Operation(i).SetEnabled(true);
  }
  d.g_sWealthMultiple = d.isWealthMutiple != 0 ? t.lbwealth.Caption() : u"1";
  for (int seat = 0; seat < 3; ++seat) d.g_aInitialCoins[seat] = c.players.g_aPlayerInfo[seat].coins;
}

// ---- Message 2: a bid answered, the next offer ------------------------------

void HandleBid(Client& c, const BidMessage& bid) {
  MainForm& t = c.forms.MainForm();
  SchedulerState& s = c.sched;
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  const uint8_t own = c.game.custom[REL_SEAT_SELF].seatFlag;

  DisarmTask(s, TASK_BID_COUNTDOWN);
  s.g_aTaskTicks[TASK_BID_COUNTDOWN] = 0;
  DisarmTask(s, TASK_TURN_COUNTDOWN);
  c.dispatch.g_bBiddingPhase = -1;
  if (!t.Timer1.Enabled()) t.Timer1.SetEnabled(true);

  if (bid.bidAnswered != 0) {
    ArmTask(s, TASK_BUBBLE);
    const int seat = RelSeatOfFlag(bid.seatFlag & 7, own);
    if (s.g_iSpeakSeat > 0 && s.g_iSpeakSeat != seat && t.Speak.Exists(s.g_iSpeakSeat))
      t.Speak(s.g_iSpeakSeat).SetVisible(false);
    s.g_iSpeakSeat = static_cast<int16_t>(seat);
    int kind = bid.bidKind;
    if (kind == BID_CALL) SetLandlord(c, bid, seat);
    if (bid.nextSeatFlag != 0 && kind == BID_KICK) kind = BID_GRAB;
    // A kind the table has no bubble for shows none.
    if (seat != REL_SEAT_SELF && kind >= BID_CALL && kind <= BID_KICK) {
      const int index = (seat - 1) * 3 + (kind - 1) + (c.layout.g_bAltTableColour ? 8 : 0);
      Image& bubble = t.Speak(seat);
      LoadResourcePicture(c, c.layout.g_aSkinPicIds[static_cast<size_t>(index)], u"GIF", bubble);
      c.game.g_iSpeakPicIndex = static_cast<int16_t>(index);
      bubble.ZOrder(0);
      bubble.SetVisible(true);
    }
  }

  if (bid.nextSeatFlag == 0) return;
  const int next = RelSeatOfFlag(bid.nextSeatFlag & 15, own);
  c.core.g_iCountdown = c.core.g_bFastBid ? 1 : 10;
  const int kind = bid.bidKind;
  if (next == REL_SEAT_SELF) {
    // A kind without a button offers the decline alone; the time-out
    // declines as ever.
    const bool offered = kind >= BID_CALL && kind <= BID_KICK;
    PlaceBidButtons(c, offered ? kind - 1 : -1);
    if (offered) {
      t.btnJiaofen(kind - 1).SetVisible(true);
      t.btnJiaofen(kind - 1).SetEnabled(true);
    }
    t.btnJiaofen(3).SetVisible(true);
    t.btnJiaofen(3).SetEnabled(true);
    PlaceClock(c, 800 * sx, 550 * sy);
    ArmTask(s, TASK_BID_COUNTDOWN);
    c.core.g_bBidPending = -1;
  } else {
    PlaceClockAtSeat(c, next);
    c.core.g_bCountIdleTurns = 0;
    ArmTask(s, TASK_TURN_COUNTDOWN);
  }
  ShowClock(c);
}

// ---- Message 6: a play or a pass, and the next turn --------------------------

namespace {

// A new lead: every seat's play and its wild-card frames leave the table.
void ClearPlaysForLead(Client& c) {
  MainForm& t = c.forms.MainForm();
  InteractionState& in = c.interaction;
  for (int seat = 0; seat < 3; ++seat) {
    HideShown(t, seat, in.g_aShownCards[seat]);
    HideFrames(t, in.g_aSeatSlots6[seat]);
  }
}

// The play of the seat that emptied its hand leaves before the next play
// shows.
void ClearEmptiedSeatsPlay(Client& c) {
  GameState& g = c.game;
  if (g.g_iLastPlaySeat < 0) return;
  if (g.g_iLastPlaySeat <= 2)
    HideShown(c.forms.MainForm(), g.g_iLastPlaySeat, c.interaction.g_aShownCards[g.g_iLastPlaySeat]);
  g.g_iLastPlaySeat = -1;
}

// A pass: the seat's bubble and sound (none for the own seat, and none at
// all for the hand's first pass), and the seat's play off the table.
void ShowPass(Client& c, const PlayMessage& play) {
  MainForm& t = c.forms.MainForm();
  SchedulerState& s = c.sched;
  const int seat = RelSeatOfFlag(play.seatFlag & 15, c.game.custom[REL_SEAT_SELF].seatFlag);
  if (c.dispatch.g_bFirstPlayMsg == 0) {
    if (seat != REL_SEAT_SELF) {
      const int index = (seat == REL_SEAT_LEFT ? 3 : 7) + (c.layout.g_bAltTableColour ? 8 : 0);
      Image& speak = t.Speak(seat);
      LoadResourcePicture(c, c.layout.g_aSpeakPicIds[static_cast<size_t>(index)], u"GIF", speak);
      c.game.g_iSpeakPicIndex = static_cast<int16_t>(index);
      speak.ZOrder(0);
      speak.SetVisible(true);
      if (c.sound.g_bSoundOn) {
        c.sound.g_aSoundPath[0] = c.sound.g_sPokerSoundDir + u"sys080.wav";
        PlaySoundFile(c, c.sound.g_aSoundPath[0], false, static_cast<int16_t>(seat));
        SetSoundVolume(c, 3000);
      }
    }
  } else {
    c.dispatch.g_bFirstPlayMsg = 0;  // the hand's first pass is silent
  }
  ArmTask(s, TASK_BUBBLE);
  if (s.g_iSpeakSeat > 0 && s.g_iSpeakSeat != seat && t.Speak.Exists(s.g_iSpeakSeat))
    t.Speak(s.g_iSpeakSeat).SetVisible(false);
  s.g_iSpeakSeat = static_cast<int16_t>(seat);
  RetireSeatPlay(c, seat);
  c.interaction.g_aShownCards[seat][20] = 0;  // a pass shows no play
}

// The seconds of the next turn: 1 under the auto-play, 20 when the server
// gives less than 2.
int16_t TurnSeconds(const Client& c, const PlayMessage& play) {
  if (c.core.g_bAutoPlay) return 1;
  return play.turnSeconds < 2 ? int16_t{20} : play.turnSeconds;
}

// The own turn: the own plays leave, the pause lets the table repaint, then
// the turn's buttons, the clock beside the hand and its countdown. A leave
// confirmed in the pause gives no buttons, clock or turn.
void GiveOwnTurn(Client& c, const PlayMessage& play) {
  MainForm& t = c.forms.MainForm();
  InteractionState& in = c.interaction;
  GameState& g = c.game;
  const bool newLead = play.newLead == 1;
  in.g_bCardHoverOn = -1;
  HideShown(t, 0, in.g_aShownCardsB[0]);
  HideShown(t, 0, in.g_aShownCards[0]);
  HideFrames(t, in.g_aSeatSlots6[0]);
  c.loop.DoEvents();
  if (c.core.g_bLeaving == -1) return;
  if (newLead) g.g_vLastPlayType = HAND_NONE;
  PlaceTurnButtons(c, newLead);
  for (int i = 0; i < (newLead ? 2 : 3); ++i) ShowButton(t.Operation(i));
  g.g_iHintIndex = 0;
  g.g_bHintSearched = 0;
  PlaceClock(c, 800 * c.layout.g_dScaleX, 550 * c.layout.g_dScaleY);
  c.core.g_bCountIdleTurns = -1;
  c.core.g_iCountdown = TurnSeconds(c, play);
  ShowClock(c);
  ArmTask(c.sched, TASK_TURN_COUNTDOWN);
  in.g_bAwaitingPlay = -1;
  in.g_bMyTurn = -1;
}

// Another seat's turn: the clock beside it and its countdown. `own`: the
// own seat flag as the message found it.
void GiveOtherTurn(Client& c, const PlayMessage& play, uint8_t own) {
  c.interaction.g_bCardHoverOn = 0;
  c.core.g_bCountIdleTurns = 0;
  const int seat = RelSeatOfFlag(play.nextSeatFlag & 7, own);
  if (seat != REL_SEAT_SELF) PlaceClockAtSeat(c, seat);
  c.core.g_iCountdown = TurnSeconds(c, play);
  ShowClock(c);
  ArmTask(c.sched, TASK_TURN_COUNTDOWN);
}

}  // namespace

void HandlePlay(Client& c, const PlayMessage& play) {
  if (!PlayFits(c, play)) Raise(kErrSubscript, "play refused: the own hand has no room for the cards taken");
  const uint8_t own = c.game.custom[REL_SEAT_SELF].seatFlag;

  RequestPeerVideo(c);
  c.dispatch.g_bBiddingPhase = 0;
  if (play.newLead == 1) ClearPlaysForLead(c);
  if (play.cardCount > 0) {
    ClearEmptiedSeatsPlay(c);
    // A player who left during the display's waits is back at the lobby.
    if (!ShowPlay(c, play)) return;
  } else {
    ShowPass(c, play);
  }
  if (play.nextSeatFlag == own)
    GiveOwnTurn(c, play);
  else
    GiveOtherTurn(c, play, own);
}

// ---- Message 9: the hand's end ----------------------------------------------

void HandleSettlement(Client& c, const SettlementMessage& settlement, const Frame& message) {
  SchedulerState& s = c.sched;
  PropsState& p = c.props;
  s.g_bParkMsg45A = -1;
  s.g_bParkMsg45B = -1;
  s.g_aParkedFrameA = {};
  s.g_aParkedFrameB = {};
  s.g_bHoldMsg21 = -1;
  HideClock(c);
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
    p.g_bSettlementPending = -1;
  } else {
    ShowSettlement(c, settlement);
  }
  // Kept whole for a settlement the chest round holds back.
  p.g_aPendingSettlement = message;
  c.dispatch.g_iPlayersPresent = 0;
  ExitVideo(c);
}

}  // namespace qv
