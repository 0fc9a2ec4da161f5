// The messages that seat and unseat players: the player arrival (20) and
// the player removed (21), with the wealth badge they both refresh.
#include <string>

#include "core/client.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/player_info.h"
#include "dispatch/handlers.h"
#include "dispatch/session.h"
#include "game/cards.h"
#include "game/clear_table.h"
#include "game/panel_forms.h"
#include "game/seats.h"
#include "props/prop_plugin.h"
#include "table/layout/picture_tables.h"
#include "video/video.h"
#include "table/interaction/clock.h"

namespace qv {

namespace {

constexpr char16_t kHandSoon[] = u"游戏将在15秒内开始";
constexpr char16_t kDepartureLine[] = u"退出了游戏 ";

std::u16string Decimal(int64_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// The avatar's index among the twenty pictures: m1-m10 are 0-9, w1-w10 are
// 10-19, higher numbers fall back to the set's first. A text that names no
// picture (a length other than 2 or 3, a non-digit where a digit belongs,
// a number below 1) shows the set's first too.
int AvatarIndex(const std::u16string& avatar) {
  auto digit = [](char16_t ch) { return ch >= u'0' && ch <= u'9' ? ch - u'0' : -1; };
  int index = 0;
  if (avatar.size() == 2 && digit(avatar[1]) >= 0) {
    index = digit(avatar[1]) - 1;
  } else if (avatar.size() == 3 && digit(avatar[1]) >= 0 && digit(avatar[2]) >= 0) {
    index = 10 * digit(avatar[1]) + digit(avatar[2]) - 1;
  }
  if (index < 0 || index >= 10) index = 0;
  if (!avatar.empty() && avatar[0] == u'w') index += 10;
  return index;
}

void ClearForNextHand(Client& c) {
  ClearTable(c);
  ResetHandState(c.game);
  c.game.g_bTableCleared = -1;
}

// Seat i (1 or 2) left the table.
void EmptyRemovedSeat(Client& c, int i) {
  MainForm& t = c.forms.MainForm();
  PlayerInfo& p = c.players.g_aPlayerInfo[i];
  p.voiceNo.clear();  // the voice slot stays marked
  c.game.g_bTableCleared = 0;
  --c.dispatch.g_iPlayersPresent;
  EmptySeatControls(c, i);
  t.Sysmsg(0).Clear();
  t.Sysmsg(0).AddItem(p.nickname + kDepartureLine + ClockText(c));
  t.Sysmsg(1).Clear();
  c.dispatch.g_aPeerNames[i - 1].clear();
  c.game.custom[i].name.clear();
  ClearDepartedPlayer(p);
  Hero& hero = c.forms.Hero();
  hero.Tou(i).SetPicture(Picture{});
  hero.ID(i).SetCaption(u"");
  RefreshWealthBadge(c, static_cast<int16_t>(i), 0);
  if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->ClearUser(static_cast<int16_t>(i));
  ClearPeerVideoSeat(c, i);
}

}  // namespace

void ShowWealthBadge(Client& c, int32_t value) {
  MainForm& t = c.forms.MainForm();
  const float x = c.layout.g_dScaleX, y = c.layout.g_dScaleY;
  t.lbwealth.SetCaption(Decimal(value));
  const bool wide = value >= 100;
  t.lbwealth.style.font.size = x < 1.0f ? (wide ? 8.0f : 13.0f) : (wide ? 12.0f : 17.0f);
  t.lbwealth.SetLeft(t.Imgwealth.Left() + 52 * x - (wide ? 4 * x : 0));
  t.lbwealth.SetTop(t.Imgwealth.Top() + (wide ? 11 : 8) * y);
  t.Imgwealth.SetVisible(true);
  t.lbwealth.SetVisible(true);
}

void RefreshWealthBadge(Client& c, int16_t seat, int32_t factor) {
  MainForm& t = c.forms.MainForm();
  if (c.dispatch.isWealthMutiple == 0) {
    t.Imgwealth.SetVisible(false);
    t.lbwealth.SetVisible(false);
    return;
  }
  c.game.g_aWealthFactor.at(static_cast<size_t>(seat)) = factor;
  ShowWealthBadge(c, MinWealthFactor(c));
}

void ClearTableWhenOthersReady(Client& c) {
  MainForm& t = c.forms.MainForm();
  if (t.OK(1).Visible() && t.OK(2).Visible() && c.dispatch.g_iInHand == 0) ClearForNextHand(c);
}

void HandlePlayerInfo(Client& c, const PlayerInfoMessage& message) {
  MainForm& t = c.forms.MainForm();
  DispatchState& d = c.dispatch;
  GameState& g = c.game;
  PropsState& p = c.props;

  if (t.TimerShuffle.Enabled() || t.LblShuffle.Visible() || d.g_bShuffleRequested) {
    t.TimerShuffle.SetEnabled(false);
    t.LblShuffle.SetVisible(false);
    t.ImgShuffle.SetVisible(false);
    d.g_bShuffleRequested = 0;
    d.g_bShuffling = 0;
  }
  t.WebBrowser3.SetVisible(false);
  g.g_bGameOverPending = 0;
  ++g.g_iPlayerInfoMsgs;
  if (g.custom[REL_SEAT_SELF].seatFlag == 0) g.custom[REL_SEAT_SELF].seatFlag = message.seatFlag & 15;
  const uint8_t subjectFlag = message.subjectSeatFlag & 15;
  const int16_t seat = RelSeatOfFlag(subjectFlag, g.custom[REL_SEAT_SELF].seatFlag);
  if (seat == REL_SEAT_SELF) c.interaction.g_aAnNiuState[2] = 0;

  if (++d.g_iPlayersPresent == 3 && d.g_iInHand == 0) {
    t.SetWindowState(vbNormal);
    MinimizeHall(c);
    // A table the boss key hid cannot take the focus and stays hidden.
    if (t.Visible() && t.Enabled()) t.SetFocus();
  }
  if (seat > 0 && p.Prop_GameDllState > 0 && p.g_oPropDll) p.g_oPropDll->ClearUser(seat);

  // A multiple beyond the valid range changes nothing.
  const int32_t multiple = message.wealthMultiple;
  if (multiple >= 0) {
    d.isWealthMutiple = multiple;
    if (multiple != 0) {
      t.lbfont(1).SetVisible(true);
      t.lbfont(2).SetVisible(true);
    }
    RefreshWealthBadge(c, seat, multiple);
  }

  SeatRecord& record = g.custom[seat];
  record.name = message.account;
  if (seat != REL_SEAT_SELF) record.seatFlag = subjectFlag;
  PlayerInfo& info = c.players.g_aPlayerInfo[seat];
  ParsePlayerInfo(c, info, message);
  const int tier = info.coins < 20000 ? 0 : info.coins < 60000 ? 1 : 2;

  if (message.pluginPermission == 0 && c.launch.Prop_swicth == 1) {
    if (p.Prop_GameDllState == PROP_STATE_OFF) StartPropPlugin(c);
  } else {
    p.Prop_GameDllState = PROP_STATE_UNAVAILABLE;
  }
  if (info.coins > 0 && p.g_oPropDll) {
    int16_t seatArg = seat;
    if (!p.g_oPropDll->SetUserinfo(info.nickname, record.name, record.seatFlag, seatArg, info.credit != 0,
                                   info.gender, info.extraText, info.avatar)) {
      StopPropPlugin(c, 0);
      p.Prop_GameDllState = PROP_STATE_UNAVAILABLE;
    }
    t.Tou(seat).SetVisible(true);
  }

  LoadResourcePicture(c, c.layout.g_aPicIds280[tier], u"GIF", t.OK(seat));
  if (message.subjectReady == 1) {
    t.OK(seat).SetVisible(true);
    t.OK(seat).ZOrder(0);
  }
  ClearTableWhenOthersReady(c);

  const int index = AvatarIndex(info.avatar);
  const std::u16string& avatarId = c.layout.g_aAvatarPicIds[index];
  Score& score = c.forms.Score();
  score.Tou(seat).SetTag(Decimal(index));
  LoadResourcePicture(c, avatarId, u"GIF", t.Tou(seat));
  t.Nid(seat).SetCaption(u"[" + info.extraText + u"] " + info.nickname);
  t.Cash(seat).SetCaption(CoinCaption(info.coins));
  t.Level(seat).SetCaption(info.level);
  t.Nid(seat).ZOrder(0);
  t.Cash(seat).ZOrder(0);
  t.Level(seat).ZOrder(0);

  score.ID(seat).SetCaption(info.nickname);
  LoadResourcePicture(c, avatarId, u"GIF", score.Tou(seat));
  Hero& hero = c.forms.Hero();
  hero.ID(seat).SetCaption(info.nickname);
  d.g_aSheetPlayers[1][seat] = Decimal(index);
  d.g_aSheetPlayers[0][seat] = info.nickname;
  LoadResourcePicture(c, avatarId, u"GIF", hero.Tou(seat));

  if (d.g_iPlayersPresent == 3 && !g.g_bTableCleared) {
    ClearForNextHand(c);
    t.Sysmsg(0).Clear();
    t.Sysmsg(0).AddItem(kHandSoon);
  }
  if (g.g_iPlayerInfoMsgs == 3) {
    g.g_iPlayerInfoMsgs = 4;
    c.interaction.g_aAnNiuState[5] = 0;
    c.interaction.g_aAnNiuState[6] = 0;
  }
  if (seat == REL_SEAT_SELF) OpenLocalVideo(c);
}

void HandlePlayerRemoved(Client& c, const PlayerRemovedMessage& removed) {
  MainForm& t = c.forms.MainForm();
  DispatchState& d = c.dispatch;
  GameState& g = c.game;
  t.LblShuffle.SetVisible(false);
  t.ImgShuffle.SetVisible(false);
  d.g_bShuffleRequested = 0;
  d.g_bShuffling = 0;
  t.WebBrowser3.SetVisible(false);

  // In an anti-cheat room a name byte of 0 names nobody.
  if (removed.namesPlayer) {
    const std::u16string& name = removed.playerName;
    if (name == g.custom[REL_SEAT_SELF].name) c.process.End(0, "the server removed the player");
    for (int i = 1; i <= 2; ++i) {
      if (!name.empty() && name == g.custom[i].name) EmptyRemovedSeat(c, i);
      for (int16_t ch = 1; ch <= 2; ++ch)
        if (!name.empty() && t.P2PSocket1.UserID(ch) == name) t.P2PSocket1.CloseChannel(ch);
    }
  }

  if (d.g_bTimeLimit) {
    d.g_bTimeLimit = 0;
    c.interaction.g_aAnNiuState[2] = 0;
    g.g_bGameRunning = 0;
    c.interaction.g_bReadyPressed = 0;
    g.g_bTableCleared = 0;
    if (!c.launch.g_bSpectator) {
      ArmTask(c.sched, TASK_BID_COUNTDOWN);
      c.core.g_iCountdown = removed.shortCountdown == 1 ? 10 : 15;
      if (c.core.g_bFastBid) c.core.g_iCountdown = 1;
      ShowClock(c);
      t.lblBeishu.SetVisible(false);
      t.lblDifen_o.SetVisible(false);
    }
  }
  if (!t.TimerKeepAlive.Enabled()) t.TimerKeepAlive.SetEnabled(true);
  if (c.launch.g_bSpectator) EndWatching(c);
}

}  // namespace qv
