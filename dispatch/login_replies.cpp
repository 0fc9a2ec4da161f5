// The login reply (18) and the reconnect reply (29).
#include "core/client.h"
#include "core/exit_forms.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "dispatch/handlers.h"
#include "dispatch/session.h"
#include "props/prop_plugin.h"
#include "platform/text/gbk.h"

namespace qv {

namespace {

constexpr char16_t kConnected[] = u"连接服务器成功！";
constexpr char16_t kWelcome[] = u"欢迎进入www.quonvale.example";
constexpr char16_t kStartFailed[] = u"启动游戏失败，请重新在大厅就座后进入游戏！";
constexpr char16_t kRefused[] = u"验证错误，请重新在大厅就座后进入游戏！";
constexpr char16_t kAdPage[] = u"/ad/adskelv.php";
constexpr char16_t kAdPageSmall[] = u"/ad/adskelv_86.php";
constexpr char16_t kShufflePageSuffix[] = u".gamead";
constexpr char16_t kReconnectAccepted[] = u"正在重连服务器，请等待...！";
constexpr char16_t kReconnectRefused[] = u"重连服务器失败，退出后请重新入座！";

template <class Array>
void HideMembers(Array& array, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (array.Exists(i)) array(i).SetVisible(false);
}

void OpenTable(Client& c, const LoginReplyMessage& reply) {
  MainForm& t = c.forms.MainForm();
  DispatchState& d = c.dispatch;
  c.sched.g_bCountdownsOn = -1;
  c.core.g_bLeaving = 0;
  HideMembers(t.ImgReplace, 0, 1);
  c.forms.HideIfLoaded(u"frmExit");
  c.forms.HideIfLoaded(u"frmOtherExit");
  HideMembers(t.ImgKuang, 1, 2);

  t.Sysmsg(1).Clear();
  // An empty ticker line counts as an empty first entry.
  if (t.Sysmsg(0).ListCount() == 0 || t.Sysmsg(0).List(0).empty()) t.Sysmsg(0).AddItem(kConnected);
  t.Sysmsg(1).AddItem(kWelcome);
  c.sched.g_bReconnectAllowed = -1;

  HideMembers(t.cardImage0, 0, 19);
  HideMembers(t.cardImage1, 0, 19);
  HideMembers(t.cardImage2, 0, 19);
  c.chat.g_iWhisperSeat = 0;
  c.chat.g_sWhisperPrefix.clear();
  t.Chat.SetText(u"");
  HideMembers(t.ImgReplace, 0, 1);
  for (int voice = 1; voice <= 3; ++voice) c.players.g_aVoiceSlotUsed[voice] = 0;
  PostToHall(c, HALLMSG_CONNECTED);
  c.core.g_iIdleTurnLimit = 2;
  c.core.g_iTurnSeconds = reply.turnSeconds;
  if (c.core.g_bAutoPlay == -1) c.core.g_iTurnSeconds = 2;

  d.g_sAdName = reply.adName;
  if (!d.g_sAdName.empty()) {
    d.g_sShufflePage = d.g_sAdName + kShufflePageSuffix;
    t.WebBrowser1.Navigate(d.g_sAdName);
    // Out of sight while the page loads; its completion places it.
    t.WebBrowser1.SetTop(c.desktop.ScreenHeightTwips());
    t.WebBrowser1.SetLeft(c.desktop.ScreenWidthTwips());
    t.WebBrowser1.SetVisible(true);
    t.WebBrowser1.ZOrder(0);
  }
  t.WebBrowser2.Navigate(Utf8ToText(c.options.adServer) + (c.layout.g_dScaleX == 1.0f ? kAdPage : kAdPageSmall));
  t.WebBrowser2.ZOrder(0);
  t.WebBrowser2.SetVisible(true);
}

}  // namespace

void HandleLoginReply(Client& c, const LoginReplyMessage& reply) {
  MainForm& t = c.forms.MainForm();
  SchedulerState& s = c.sched;
  t.TimerKeepAlive.SetEnabled(true);
  t.TimerKeepAlive.SetInterval(5000);
  s.g_bParkMsg45A = 0;
  s.g_bParkMsg45B = 0;
  s.g_aParkedFrameA = {};
  s.g_aParkedFrameB = {};
  s.g_bHoldMsg21 = 0;
  c.dispatch.g_iInHand = 0;
  c.dispatch.g_bTimeLimit = -1;
  c.core.g_bFastBid = 0;
  c.login.g_bSocketConnected = 0;

  const uint8_t result = reply.loginResult;
  if (result == LOGIN_OK) return OpenTable(c, reply);
  PostToHall(c, HALLMSG_CONNECT);
  t.Sysmsg(0).Clear();
  t.Sysmsg(0).AddItem(result == LOGIN_START_FAILED ? kStartFailed : kRefused);
  RestoreHall(c);
  c.process.End(0, "the server refused the login");
}

void HandleReconnectReply(Client& c, const LoginReplyMessage& reply) {
  MainForm& t = c.forms.MainForm();
  if (reply.loginResult == 1) {
    c.sched.g_bCountdownsOn = -1;
    c.core.g_bReconnected = -1;
    t.Sysmsg(0).Clear();
    t.Sysmsg(1).Clear();
    t.Sysmsg(0).AddItem(kReconnectAccepted);
    if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->rec_state(3, -1);
    return;
  }
  if (c.props.Prop_GameDllState > 0) StopPropPlugin(c, 0);
  if (t.WindowState() != vbMinimized) {
    frmOtherExit& notice = c.forms.frmOtherExit();
    notice.Label1.SetCaption(kReconnectRefused);
    PlaceNoticeOverTable(c);
    notice.Show();
    if (c.core.onNoticeShown) c.core.onNoticeShown(notice.Label1.Caption());
  }
  RestoreHall(c);
  c.process.End(0, "the server refused the reconnection");
}

}  // namespace qv
