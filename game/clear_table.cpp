#include "game/clear_table.h"

#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/main_form.h"
#include "game/panel_forms.h"
#include "platform/text/vb.h"
#include "table/interaction/action_buttons.h"
#include "table/interaction/clock.h"

namespace qv {

namespace {

struct SeatPlace {
  float left, top, top2;  // design units; top2 0: not written
};
constexpr SeatPlace kSeatPlaces[kSeatCount] = {{500, 400, 0}, {220, 320, 330}, {800, 320, 330}};

void Place(Control& c, float left, float top, float width, float height) { c.Move(left, top, width, height); }

}  // namespace

void ClearTable(Client& c) {
  MainForm& t = c.forms.MainForm();
  GameState& g = c.game;
  InteractionState& in = c.interaction;
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;

  t.imgDipaiTask.SetVisible(false);

  PlaceTurnButtons(c, false);

  // The animations: stopped, without a picture, at their starting places.
  t.bombPlayer.SetVisible(false);
  Place(t.bombPlayer, 400 * sx, 280 * sy, 225 * sx, 225 * sy);
  t.bombPlayer.ClearAnimatedGIF();
  t.imgFaPai.SetVisible(false);
  t.UcDiZhu.SetWidth(49 * sx);
  t.UcDiZhu.SetHeight(73 * sy);
  t.UcDiZhu.ClearAnimatedGIF();
  t.UcDiZhu.SetVisible(false);
  const float warningLeft[] = {220, 740};
  for (int i = 0; i < 2; ++i) {
    Place(t.Waring(i), warningLeft[i] * sx, 150 * sy, 65 * sx, 65 * sy);
    t.Waring(i).ClearAnimatedGIF();
    t.Waring(i).SetVisible(false);
  }
  t.Speak(0).SetVisible(false);
  t.Speak(1).SetVisible(false);

  // The chat windows are hidden, keeping what they hold.
  c.forms.Talk().Hide();
  c.forms.huifu().Hide();

  for (int s = 0; s < kSeatCount; ++s) {
    SeatRecord& seat = g.custom[s];
    seat.playLeft = CInt(kSeatPlaces[s].left * sx);
    seat.playTop = CInt(kSeatPlaces[s].top * sy);
    if (kSeatPlaces[s].top2 != 0) seat.play2Top = CInt(kSeatPlaces[s].top2 * sy);
  }
  g.g_iCardTop = CInt(565 * sy);
  in.g_iHoverBaseTop = g.g_iCardTop;

  for (int i = 0; i < kSeatCardCapacity; ++i) {
    t.cardImage0(i).SetVisible(false);
    t.cardImage0(i).SetWidth(90 * sx);
    t.cardImage0(i).SetHeight(120 * sy);
    t.cardImage1(i).SetVisible(false);
    t.cardImage2(i).SetVisible(false);
  }

  // The fans of card backs of seats 1 and 2.
  const float fanLeft[] = {5, 885};
  for (int i = 0; i < 2; ++i) {
    Image& fan = t.shanImage(i);
    fan.SetTop(240 * sy);
    fan.SetLeft(fanLeft[i] * sx);
    fan.SetWidth(200 * sx);
    fan.SetHeight(200 * sy);
    fan.SetVisible(false);
    fan.SetStretch(false);
  }
  for (int i = 0; i < 2; ++i) {
    t.imgDipai(i).SetVisible(false);
    t.imgDipai(i).SetStretch(false);
  }
  for (int i = 0; i < 6; ++i) t.Operation(i).SetVisible(false);
  for (int i = 0; i < 4; ++i) t.btnJiaofen(i).SetVisible(false);

  t.lblDifen_o.SetVisible(false);
  t.lblBeishu.SetVisible(false);
  HideClock(c);
  t.Timer1.SetEnabled(false);

  in.g_aShownCards = {};
  in.g_aShownCardsB = {};
  in.g_aPrevShownCards = {};
  in.g_aSeatSlots6 = {};

  for (int i = 0; i < 4; ++i) {
    t.imgDravikkuang(i).SetVisible(false);
    t.imgDravik(i).SetVisible(false);
  }

  g.g_aRevealCount = {};
  c.sched.g_iSpeakSeat = 0;
  c.core.g_bHiddenByBossKey = 0;
  c.dispatch.g_bFirstPlayMsg = -1;
  g.g_aSelectedSlots = {};
  in.g_bGapLeft = 0;
  in.g_bGapRight = 0;
  in.g_bHandRecentred = 0;
  in.g_iRecentreCount = 0;

  Place(t.imgFaPai, 467 * sx, 280 * sy, 100 * sx, 140 * sy);
  t.imgFaPai.SetVisible(false);
  if (sx < 1) t.imgFaPai.SetStretch(true);
  t.imgCardMove.SetVisible(false);

  in.g_iHoverCard = -1;
  in.g_bMoveDown = in.g_bMoveLeft = in.g_bMoveRight = 0;
  c.dispatch.g_bBiddingPhase = 0;
  g.g_iSpeakPicIndex = 0;
  t.Speak(1).SetVisible(false);
  t.Speak(2).SetVisible(false);

  c.sound.g_iDialectHover = -1;
  in.g_iLastToggledCard = -1;
  c.net.g_bKeepFrameTail = 0;
  in.g_bRightClickPlay = 0;
  in.g_iRaisedCount = 0;
  in.g_bCardHoverOn = 0;

  for (int i = 0; i < kSeatCardCapacity; ++i) t.cardImage0(i).SetEnabled(true);

  // The running totals are blank until the first hand at this table.
  if (c.dispatch.g_iHandCount == 0)
    for (int s = 0; s < kSeatCount; ++s) c.forms.Hero().sunScore(s).SetCaption(u"");

  t.lblBeishu.style.font.size = sx >= 1 ? 18.0f : 12.0f;
  c.props.g_bPropStopPending = 0;
  c.props.g_iSettlementStage = 0;
  t.Bank.SetVisible(true);
  t.Bank.ZOrder(0);
  g.g_bPageButtonHover = 0;
  g.g_bCancelButtonHover = 0;
  t.trmMovePai.SetEnabled(false);
  for (int i = 0; i < 3; ++i) t.lbfont(i).SetVisible(false);

  if (c.dispatch.isWealthMutiple == 0) {
    t.lbwealth.SetCaption(u"1");
    t.lbwealth.SetVisible(false);
    t.Imgwealth.SetVisible(false);
  }

  g.g_iNextCardImage = 0;
  g.g_iLastPlaySeat = -1;
}

}  // namespace qv
