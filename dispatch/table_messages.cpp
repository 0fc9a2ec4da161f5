// Messages about the table as a whole: chat (19), coins (91, 92), ready
// marks (23), the table closed (22) and the player states (16): table
// information, the seat-change page, quits and coin shortages.
#include "chat/chat.h"
#include "core/client.h"
#include "core/exit_forms.h"
#include "core/leave.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/waits.h"
#include "dispatch/handlers.h"
#include "dispatch/session.h"
#include "game/cards.h"
#include "game/clear_table.h"
#include "game/panel_forms.h"
#include "game/seats.h"
#include "platform/text/gbk.h"
#include "props/prop_plugin.h"
#include "table/interaction/clock.h"
#include "video/video.h"

namespace qv {

namespace {

constexpr char16_t kQuitLine[] = u"退出了游戏！ ";
constexpr char16_t kQuitPromptHead[] = u"玩家";
constexpr char16_t kQuitPromptTail[] = u"退出了游戏！游戏结束！";
constexpr char16_t kShortLineTail[] = u"金币不够，退出游戏！";
constexpr char16_t kSmallerRoom[] = u"您的金币不够，请重新进入底金较小的房间或充值后继续游戏！";
constexpr char16_t kAllowance[] = u"您的金币不够，请重新入座领取低保或充值后继续游戏！";

void SetNotice(Client& c, const std::u16string& text) { c.forms.frmOtherExit().Label1.SetCaption(text); }

void StopSeatChangeDisplay(Client& c) {
  MainForm& t = c.forms.MainForm();
  t.LblShuffle.SetVisible(false);
  t.ImgShuffle.SetVisible(false);
  c.dispatch.g_bShuffleRequested = 0;
  c.dispatch.g_bShuffling = 0;
  t.WebBrowser3.SetVisible(false);
}

// The clock beside the wealth badge and the seat-change display under it;
// the numbers are design pixels.
void LayOutSeatChange(Client& c) {
  MainForm& t = c.forms.MainForm();
  const float x = c.layout.g_dScaleX, y = c.layout.g_dScaleY;
  PlaceClock(c, t.Imgwealth.Left() + t.Imgwealth.Width() - 50 * x, t.Imgwealth.Top() - 120 * y);
  t.ImgShuffle.SetLeft(t.Time_Img.Left() + t.Time_Img.Width() + 6 * x);
  t.ImgShuffle.SetTop(t.Number.Top() + 2 * y);
  t.LblShuffle.SetLeft(t.ImgShuffle.Left());
  t.LblShuffle.SetTop(t.ImgShuffle.Top() + 6 * y);
  c.dispatch.g_bShuffleRequested = -1;
  t.WebBrowser3.SetLeft(t.ImgShuffle.Left());
  t.WebBrowser3.SetTop(t.ImgShuffle.Top() + t.ImgShuffle.Height());
  t.WebBrowser3.SetHeight(2 * t.ImgShuffle.Height());
  t.WebBrowser3.SetWidth(t.ImgShuffle.Width());
}


void TableInformation(Client& c, const PlayerStateMessage& m) {
  MainForm& t = c.forms.MainForm();
  DispatchState& d = c.dispatch;
  const bool startNow = m.seatChangeStart == 1;
  if (d.g_bTimeLimit) {
    d.g_bTimeLimit = 0;
    if (!c.launch.g_bSpectator) {
      if (m.seatChangeAllowed == 1) d.g_bShuffleAllowed = -1;
      LayOutSeatChange(c);
      if (startNow) {
        StartSeatChangeDisplay(c);
      } else {
        t.lblBeishu.SetVisible(false);
        t.lblDifen_o.SetVisible(false);
      }
    }
  }
  if (!startNow && d.isWealthMutiple != 0) {
    const int32_t multiple = m.wealthMultiple;
    // Beyond the valid range the badge keeps what it shows.
    if (multiple < 0) return;
    d.isWealthMutiple = multiple;
    ShowWealthBadge(c, multiple);
  } else {
    t.Imgwealth.SetVisible(false);
    t.lbwealth.SetVisible(false);
  }
}

void PlayerQuit(Client& c, const PlayerStateMessage& m) {
  uint8_t flag = m.seatFlag;
  if (flag == 0) flag = 1;
  MainForm& t = c.forms.MainForm();
  const int16_t s = RelSeatOfFlag(flag, c.game.custom[REL_SEAT_SELF].seatFlag);
  DisarmTask(c.sched, TASK_BID_COUNTDOWN);
  c.game.g_bGameRunning = 0;
  if (s == REL_SEAT_SELF) {
    c.Winsock1.Close();
    if (c.props.Prop_GameDllState > 0) StopPropPlugin(c, 0);
    t.Unload();
    c.process.End(0, "the server reported the player's own quit");
  }
  c.game.g_bTableCleared = 0;
  --c.dispatch.g_iPlayersPresent;
  EmptySeatControls(c, s);
  PlayerInfo& p = c.players.g_aPlayerInfo[s];
  const std::u16string nickname = p.nickname;
  t.Sysmsg(0).Clear();
  t.Sysmsg(0).AddItem(nickname + kQuitLine + ClockText(c));
  c.game.custom[s].name.clear();
  ClearDepartedPlayer(p);
  // The slot ParsePlayerInfo marked for this voice number is free again.
  if (p.voiceNo == u"1" || p.voiceNo == u"2" || p.voiceNo == u"3") c.players.g_aVoiceSlotUsed[p.voiceNo[0] - u'0'] = 0;
  p.voiceNo.clear();
  ShowOverTable(c, c.forms.Hero());
  // A minimised table's prompt gets its text too, for when it is restored.
  SetNotice(c, kQuitPromptHead + nickname + kQuitPromptTail);
  if (!c.forms.TableMinimised()) PlaceNoticeOverTable(c);
  StopPluginWithTable(c);
  LeaveTable(c);
  CloseTableOnExit(c);
}

// Seat j (1 or 2) emptied because the own coins ran short.
void ClearShortSeat(Client& c, int j) {
  MainForm& t = c.forms.MainForm();
  PlayerInfo& p = c.players.g_aPlayerInfo[j];
  p.voiceNo.clear();
  c.game.g_bTableCleared = 0;
  EmptySeatControls(c, j);
  t.Sysmsg(0).Clear();
  const std::u16string name = c.game.custom[j].name;
  c.game.custom[j].name.clear();
  c.dispatch.g_aPeerNames[j - 1].clear();
  ClearDepartedPlayer(p);
  Hero& hero = c.forms.Hero();
  Score& score = c.forms.Score();
  hero.Tou(j).SetPicture(Picture{});
  hero.ID(j).SetCaption(u"");
  score.Tou(j).SetPicture(Picture{});
  score.ID(j).SetCaption(u"");
  if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->ClearUser(static_cast<int16_t>(j));
  if (!c.core.g_bVideoOn) return;
  ClearPeerVideoSeat(c, j);
  // The channels linked to the player who had the seat.
  for (int16_t ch = 1; ch <= 2; ++ch)
    if (!name.empty() && t.P2PSocket1.UserID(ch) == name) t.P2PSocket1.CloseChannel(ch);
}

void CoinShortage(Client& c, const PlayerStateMessage& m) {
  MainForm& t = c.forms.MainForm();
  StopSeatChangeDisplay(c);
  const uint8_t flags = m.seatFlag;
  const uint8_t smaller = m.smallerRoomSeats;
  for (uint8_t flag : {1, 2, 4}) {
    if (!(flags & flag)) continue;
    const uint8_t own = c.game.custom[REL_SEAT_SELF].seatFlag;
    const int16_t s = RelSeatOfFlag(flag, own);
    t.Sysmsg(0).Clear();
    t.Sysmsg(0).AddItem(kQuitPromptHead + c.players.g_aPlayerInfo[s].nickname + kShortLineTail);
    c.game.g_bTableCleared = 0;
    c.game.g_bGameRunning = 0;
    if (s != REL_SEAT_SELF) continue;
    c.dispatch.g_iSmallerRoomSeats = smaller;
    ShowOverTable(c, c.forms.Score());
    SetNotice(c, (own & smaller) != 0 ? kSmallerRoom : kAllowance);
    if (!c.forms.TableMinimised()) PlaceNoticeOverTable(c);
    for (int j = 1; j <= 2; ++j)
      if (!c.game.custom[j].name.empty()) ClearShortSeat(c, j);
    CloseTableOnExit(c);
    LeaveTable(c);
    StopPluginWithTable(c);
  }
}

}  // namespace

void HandleChat(Client& c, const ChatMessage& chat) { ShowChat(c, chat); }

namespace {
void ChangeCoins(Client& c, int seat, double change) {
  double& coins = c.players.g_aPlayerInfo[seat].coins;
  coins += change;
  if (coins < 0) coins = 0;
  c.forms.MainForm().Cash(seat).SetCaption(CoinCaption(coins));
}
}  // namespace

void HandleCoinsSelf(Client& c, const CoinsMessage& coins) { ChangeCoins(c, REL_SEAT_SELF, coins.coinDelta); }

void HandleCoinsOther(Client& c, const CoinsMessage& coins) {
  const double change = coins.coinDelta;
  const std::u16string& account = coins.coinAccount;
  for (int seat = 1; seat <= 2; ++seat) {
    // Only a described seat holds a player; an emptied one keeps its account.
    if (c.game.custom[seat].name.empty() || c.players.g_aPlayerInfo[seat].account != account) continue;
    ChangeCoins(c, seat, change);
    return;
  }
}

void HandleReady(Client& c, const ReadyMessage& ready) {
  MainForm& t = c.forms.MainForm();
  const std::u16string& name = ready.playerName;
  if (ready.readyFlag == 1) {
    for (int seat = 0; seat < 3; ++seat) {
      if (t.Nid(seat).Caption().empty() || c.game.custom[seat].name != name) continue;
      t.OK(seat).SetVisible(true);
      t.OK(seat).ZOrder(0);
    }
  }
  ClearTableWhenOthersReady(c);
}

void HandleTableClosed(Client& c, const TableClosedMessage& closed) {
  if (!c.forms.TableMinimised()) {
    ShowOverTable(c, c.forms.Hero());
    SleepSeconds(c.loop, 2.0f);
  }
  const std::u16string& text = closed.chatText;
  StopPluginWithTable(c);
  // A minimised table's prompt gets its text too, for when it is restored.
  SetNotice(c, text);
  if (!c.forms.TableMinimised()) PlaceNoticeOverTable(c);
  DisarmTask(c.sched, TASK_BID_COUNTDOWN);
  DisarmTask(c.sched, TASK_WATCHDOG);
  c.sched.g_aTaskTicks[TASK_WATCHDOG] = 0;
  c.game.g_bGameRunning = 0;
  c.game.g_bTableCleared = 0;
  CloseTableOnExit(c);
  LeaveTable(c);
}

void HandlePlayerState(Client& c, const PlayerStateMessage& state) {
  const uint8_t kind = state.stateKind;
  if (kind == PLAYER_STATE_TABLE_INFO) return TableInformation(c, state);
  if (kind == PLAYER_STATE_HIDE_PAGE) return c.forms.MainForm().WebBrowser3.SetVisible(false);
  if (kind == PLAYER_STATE_QUIT) {
    // A quit for seat flags of 15 and up is no quit at all.
    if (state.seatFlag >= 15) return;
    PlayerQuit(c, state);
  } else {
    CoinShortage(c, state);
  }
  if (c.launch.g_bSpectator) EndWatching(c);
}

}  // namespace qv
