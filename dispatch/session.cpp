#include "dispatch/session.h"

#include <cmath>
#include <string>

#include "core/client.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "core/socks5.h"
#include "game/settlement.h"
#include "props/prop_plugin.h"

namespace qv {

namespace {
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }
}  // namespace

void ClearDepartedPlayer(PlayerInfo& p) {
  p.nickname.clear();
  p.avatar.clear();
  p.gender = 0;
  p.location.clear();
  p.score = p.credit = p.coins = p.extraAmount = 0.0;
  p.extraValue1 = p.extraValue2 = p.extraValue3 = 0.0;
  p.level.clear();
  p.loginCount = p.dropCount = p.wins = p.losses = 0;
}

void EmptySeatControls(Client& c, int seat) {
  MainForm& t = c.forms.MainForm();
  t.OK(seat).SetVisible(false);
  t.Tou(seat).SetPicture(Picture{});
  t.Nid(seat).SetCaption(u"");
  t.Cash(seat).SetCaption(u"");
  t.Level(seat).SetCaption(u"");
}

std::u16string ClockText(Client& c) {
  const auto now = static_cast<int32_t>(c.loop.clock().SecondsSinceMidnight());
  return Ascii(std::to_string(now / 3600) + ":" + std::to_string(now / 60 % 60) + ":" + std::to_string(now % 60));
}

void PlaceNoticeOverTable(Client& c) {
  frmOtherExit& notice = c.forms.frmOtherExit();
  c.desktop.SetWindowPos(notice.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  CentreOverTable(c, notice);
}

void ShowOverTable(Client& c, Window& w) {
  CentreOverTable(c, w);
  w.SetVisible(true);
  w.Show();
}

void StopPluginWithTable(Client& c) {
  if (c.props.g_iSettlementStage == 1)
    c.props.g_bPropStopPending = -1;
  else if (c.props.Prop_GameDllState > 0)
    StopPropPlugin(c, 0);
}

void EndWatching(Client& c) {
  c.msgbox.MsgBox(u"有用户退出，旁观结束！", vbOKOnly, kProgramTitle);
  c.process.End(0, "a player left the watched table");
}

std::u16string CoinCaption(double coins) { return AmountText(coins) + u"金币"; }

void ResetSeatChange(Client& c) {
  MainForm& t = c.forms.MainForm();
  t.TimerShuffle.SetEnabled(false);
  t.LblShuffle.SetVisible(false);
  t.ImgShuffle.SetVisible(false);
  c.dispatch.g_bShuffleRequested = 0;
  c.dispatch.g_bShuffling = 0;
}

void StartSeatChangeDisplay(Client& c) {
  MainForm& t = c.forms.MainForm();
  DispatchState& d = c.dispatch;
  t.ImgShuffle.SetVisible(true);
  t.ImgShuffle.ZOrder(0);
  t.LblShuffle.SetVisible(true);
  t.LblShuffle.ZOrder(0);
  t.TimerShuffle.SetInterval(300);
  t.TimerShuffle.SetEnabled(true);
  t.LblShuffle.SetCaption(d.g_aShuffleCaptions[0]);
  d.g_bShuffling = -1;
  d.g_iShuffleCaption = 0;
  t.WebBrowser3.Navigate(d.g_sShufflePage);
  t.WebBrowser3.ZOrder(0);
  t.WebBrowser3.SetVisible(true);
}

// Seat i's (1 or 2) video place emptied: its panes hidden, its states 0, its
// video window hidden when loaded and its last frame dropped.
void ClearPeerVideoSeat(Client& c, int i) {
  MainForm& t = c.forms.MainForm();
  t.vshow1(i).SetVisible(false);
  t.PicLocal(i).SetVisible(false);
  t.ImgKuang(i).SetVisible(false);
  if (i == 2) {
    t.ImgReplace(0).SetVisible(false);
    t.ImgReplace(1).SetVisible(false);
  }
  t.ImgShow(i).SetVisible(false);
  VideoState& v = c.video;
  v.g_aVideoSeatStateB[i - 1] = 0;
  v.g_aVideoSeatStateC[i - 1] = 0;
  v.g_aVideoSeatStateA[i - 1] = 0;
  if (i == 1) {
    c.forms.HideIfLoaded(u"frm_Remote1");
    v.g_aRemoteFrame1.clear();
  } else {
    c.forms.HideIfLoaded(u"frm_Remote2");
    v.g_aRemoteFrame2.clear();
  }
}

}  // namespace qv
