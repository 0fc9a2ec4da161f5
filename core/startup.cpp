// The table window's start-up, resize and unload: the whole life of the
// process from the lobby's command line to its end.
#include <cmath>

#include "chat/chat_forms.h"
#include "chat/sound.h"
#include "core/client.h"
#include "core/forms.h"
#include "core/ini_file.h"
#include "core/launch_args.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/table_window_proc.h"
#include "core/title_bar.h"
#include "core/transport.h"
#include "platform/text/gbk.h"
#include "platform/text/vb.h"
#include "props/prop_plugin.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"
#include "video/video.h"
#include "dispatch/session.h"

namespace qv {

namespace {

constexpr char16_t kDefaultLobbyTitle[] = u"Dravik山庄";
constexpr float kSmallScale = 0.78125f;  // 800/1024 = 600/768

// Fits the window and the table surface to the screen, axis by axis.
void FitToScreen(Client& c, MainForm& t) {
  const Desktop& d = c.desktop;
  int32_t h = static_cast<int32_t>(std::nearbyint(d.ScreenHeightTwips())) / 15;
  if (h > 768) {
    t.SetHeight(11940);
    t.SetTop(0);
    PaintSkinFrame(c);
    t.Pic1.SetHeight(t.Height() - 420);
    t.Pic1.SetTop(300);
  } else {
    t.SetHeight(d.ScreenHeightTwips());
    t.SetTop(0);
    t.Pic1.SetHeight(t.Height());
    t.Pic1.SetTop(0);
  }
  int32_t w = static_cast<int32_t>(std::nearbyint(d.ScreenWidthTwips())) / 15;
  if (w > 1024) {
    t.SetWidth(15600);
    t.SetLeft(0);
    PaintSkinFrame(c);
    t.Pic1.SetWidth(t.Width() - 240);
    t.Pic1.SetLeft(120);
  } else {
    t.SetWidth(d.ScreenWidthTwips());
    t.SetLeft(0);
    t.Pic1.SetWidth(t.Width());
    t.Pic1.SetLeft(0);
  }
}

void ChooseScale(Client& c, MainForm& t) {
  c.core.g_iColourDepth = static_cast<int16_t>(c.desktop.GetDeviceCaps(BITSPIXEL));
  float hPx = c.desktop.ScreenHeightTwips() / 15.0f;
  float wPx = c.desktop.ScreenWidthTwips() / 15.0f;
  if (hPx < 768.0f || wPx < 1024.0f) {
    c.layout.g_dScaleY = 600.0f / 768.0f;
    c.layout.g_dScaleX = 800.0f / 1024.0f;
    t.Pic1.SetPicture(Picture{});
    t.Pic1.SetPicture(t.Pic2.GetPicture());
    t.Pic1.ZOrder(1);
    t.Sysmsg(0).style.font.size = 8;
    t.Sysmsg(1).style.font.size = 8;
  } else {
    c.layout.g_dScaleX = 1.0f;
    c.layout.g_dScaleY = 1.0f;
  }
  if (c.core.g_iColourDepth == 16) {
    t.Pic1.SetPicture(Picture{});
    t.Pic1.SetPicture(c.layout.g_dScaleX == 1.0f ? t.Pic6.GetPicture() : t.Pic7.GetPicture());
    t.Pic1.ZOrder(1);
  }
}

// A part of the launch line, stored where the rest of the client reads it
// as soon as it is cut: a fault further on leaves it stored (the failure path
// hands the screen back to the window named by field 12 once it is cut).
void StoreLaunchPart(Client& c, MainForm& t, const LaunchArgs& a, int part) {
  LaunchState& l = c.launch;
  switch (part) {
    case kLaunchWatchingFlag: l.g_bSpectator = a.spectator ? -1 : 0; break;
    case 1:
      c.game.custom[0].name = a.userName;
      l.g_sCmdUser = a.userName;
      break;
    case 2: l.g_sCmdPassword = a.password; break;
    case 3: l.g_sServerHost = a.serverHost; break;
    case 4: l.g_iServerPort = a.serverPort; break;
    case 5:
      // The room title: size 10 at the smaller scale, two points less for a
      // title over ten characters.
      if (c.layout.g_dScaleX < 1.0f) t.Location.style.font.size = 10;
      if (a.roomTitle.size() > 10) t.Location.style.font.size -= 2;
      t.Location.SetCaption(a.roomTitle);
      l.roomTitle = a.roomTitle;
      break;
    case 6: l.ProxyType = a.proxyType; break;
    case 7: l.g_sProxyHost = a.proxyHost; break;
    case 8: l.g_iProxyPort = a.proxyPort; break;
    case 9:
      l.g_sProxyUser = a.proxyUser;
      l.g_iProxyUserLen = static_cast<uint8_t>(a.proxyUser.size());
      break;
    case 10:
      l.g_sProxyPassword = a.proxyPassword;
      l.g_iProxyPasswordLen = static_cast<uint8_t>(a.proxyPassword.size());
      break;
    case 11: l.g_bAltLaunch = a.altLaunch ? -1 : 0; break;
    case 12:
      l.g_sLaunchLobbyTitle = a.lobbyTitle;
      c.lobby.g_sLobbyTitle = a.lobbyTitle;
      break;
    case 13: l.g_sWindowCaption = a.windowCaption; break;
    case 14: l.Prop_swicth = a.propSwitch; break;
    case 15: l.g_iPluginArg = a.pluginArg; break;
    case kLaunchSeatValue: c.players.g_aPlayerInfo[0].seatValue = a.seatValue; break;
  }
}

// vidiosetting.ini: created with 1 when missing; the switch it would set is
// off after the start-up whatever the file holds, so a key that is missing,
// empty or no number does not stop the start.
void ReadVideoSetting(Client& c) {
  std::u16string app = Utf8ToText(c.process.AppPath());
  std::u16string path = app + u"\\vidiosetting.ini";
  classIniFile ini;
  ini.INIFileName(path);
  ini.RefuseLinks();
  if (Is_File_Exist(path, u"vidiosetting.ini")) {
    std::u16string value = ini.GetIniKey(u"vidiosetting", u"vidiovalue");
    c.core.g_bVideoOn = TryVal(value).value_or(0) != 0 ? -1 : 0;
  } else {
    ini.WriteIniKey(u"vidiosetting", u"vidiovalue", u"1");
    c.core.g_bVideoOn = -1;
  }
  c.core.g_bVideoOn = 0;
  c.core.g_bVideoSettingDirty = 0;
}

// The login frame: the user name from byte 16 and the credential from byte
// 32, one byte per character. A character without a single-byte code, or a
// text that would reach past the frame, stops the start-up.
void BuildLoginFrame(Client& c) {
  Frame& f = c.login.g_aLoginFrame;
  f = Frame{};
  f[2] = 0;
  f[kFrameMsgNo] = MSG_LOGIN;
  f[14] = 1;
  auto put = [&](const std::u16string& text, int first) {
    for (size_t i = 0; i < text.size(); ++i) {
      int code = SingleByteCode(text[i]);
      if (code < 0) Raise(kErrInvalidCall, "a login character without a single-byte code");
      size_t at = first + i;
      if (at >= kFrameSize) Raise(kErrSubscript, "the login text reaches past the frame");
      f[at] = static_cast<uint8_t>(code);
    }
  };
  put(c.game.custom[0].name, 16);
  put(c.launch.g_sCmdPassword, 32);
}

void StartValues(Client& c) {
  c.layout.g_vBanner1Failed = false;
  c.interaction.g_bAwaitFirstReady = -1;
  for (int slot : {TASK_SEND, TASK_RECEIVE, TASK_FLASH, TASK_LOGIN, TASK_WATCHDOG, TASK_TURN_COUNTDOWN,
                   TASK_BID_COUNTDOWN, TASK_STOPWATCH, TASK_BUBBLE})
    DisarmTask(c.sched, slot);
  c.sched.g_aTaskTicks[TASK_WATCHDOG] = 0;
  c.sched.g_aTaskTicks[TASK_STOPWATCH] = 0;
  c.core.g_bBidPending = 0;
  c.chat.g_bChatAllowed = -1;
  c.interaction.g_bMyTurn = 0;
  c.login.g_bSocketConnected = 0;
  c.core.g_bHiddenByBossKey = 0;
  c.sound.g_bMusicOn = c.sound.g_bSoundOn = c.sound.g_bVoiceOn = -1;
  c.layout.g_bAltTableColour = 0;
}

void Startup(Client& c, MainForm& t) {
  c.sched.g_bHoldMsg21 = 0;
  c.dispatch.g_bShuffleAllowed = 0;
  t.WebBrowser3.SetVisible(false);
  ResetRings(c);

  if (c.process.PrevInstance()) {
    c.msgbox.MsgBox(u"Quonvale已经运行！", vbOKOnly, u"警告");
    RestoreHall(c);
    c.process.End(0, "another instance runs");
  }

  c.core.g_bAutoPlay = 0;
  c.core.g_iTurnSeconds = 1;
  c.core.g_bFastBid = 0;
  c.core.bTitleButtonsIdle = -1;

  FitToScreen(c, t);
  ChooseScale(c, t);
  StartValues(c);

  SetResourcePaths(c);
  InitSound(c, t);
  StopSound(c);
  PlaySoundFile(c, c.sound.g_aSoundFiles[1], true, 0);
  SetSoundVolume(c, 3000);

  c.sched.g_iRecvSilenceTicks = 0;
  c.game.g_bTableCleared = 0;
  c.sched.g_iChatFlashCount = 0;
  c.dispatch.g_iPlayersPresent = 0;
  c.dispatch.g_iInHand = 0;
  c.dispatch.g_bRecvBacklog = 0;
  c.interaction.g_bReadyPressed = 0;

  FillPictureTables(c);
  LayoutSeatArea(c);
  LoadVideoButtonsAtRest(c);

  c.sched.g_bReconnectAllowed = 0;
  c.dispatch.g_aPeerNames = {};
  c.dispatch.g_iChangeNum = 0;
  c.dispatch.g_iShuffleCaption = 0;
  ResetSeatChange(c);
  c.dispatch.g_aShuffleCaptions = {u"正在随机换座中..", u"正在随机换座中...", u"正在随机换座中....",
                                   u"正在随机换座中....."};

  c.video.g_bVideoOff = -1;
  c.video.g_bVideoLoginBusy = 0;
  c.video.g_bCameraFlagA = 0;
  c.video.g_bCameraFlagB = 0;
  c.video.g_aVideoOnce = {};
  t.P2PSocket1.SetVisible(false);

  c.dispatch.g_iHandCount = 0;

  std::u16string line = Utf8ToText(c.process.CommandLine());
  if (LaunchLineEmpty(line)) {
    c.msgbox.MsgBox(u"本游戏需从游戏大厅中启动！", vbOKOnly, u"警告");
    c.process.End(0, "started without the lobby's command line");
  }
  ParseLaunchLine(line, [&](const LaunchArgs& a, int part) { StoreLaunchPart(c, t, a, part); });

  ReadVideoSetting(c);

  t.Sysmsg(1).Clear();
  t.Sysmsg(1).AddItem(u"正在连接服务器...");

  t.TimerBong.SetEnabled(false);
  c.net.g_bDirectReceive = -1;

  if (c.launch.g_bAltLaunch) {
    t.SetCaption(c.launch.g_sWindowCaption);
    c.core.g_iTurnSeconds = 1;
    c.core.g_bAutoPlay = -1;
    c.lobby.g_sLobbyTitle = c.launch.g_sLaunchLobbyTitle;
  } else {
    c.lobby.g_sLobbyTitle = kDefaultLobbyTitle;
  }

  BuildLoginFrame(c);

  StartConnection(c);
  RestoreHall(c);
  t.Show();
  LayoutPlayArea(c);

  c.game.custom[0].seatFlag = 0;
  c.core.g_bReconnected = 0;
  if (c.launch.g_bSpectator) c.dispatch.g_iHandCount = 0;

  InstallTableWindowProc(c, t);
}

bool Minimised(const MainForm& t) { return t.WindowState() == vbMinimized; }

}  // namespace

void MainForm::Form_Load() {
  if (!client.options.runStartup) return;
  // Any run-time error of the start-up hands the screen back and ends.
  auto fail = [this](const RuntimeError& err) {
    RestoreHall(client);
    client.process.End(1, "start-up failed: run-time error " + std::to_string(err.number) + " " + err.description);
  };
  try {
    Startup(client, *this);
  } catch (const RuntimeError& err) {
    fail(err);
  } catch (const std::exception& e) {
    fail(AsRuntimeError(e));
  }
}

void MainForm::Form_Resize() {
  Client& c = client;
  std::vector<Window*> bubbles = c.desktop.FindByCaption(u"speakbox");
  if (Minimised(*this)) {
    for (Window* w : bubbles) w->Hide();
    bombPlayer.SetVisible(false);
    for (const char16_t* name : {u"frm_Local", u"frm_Remote1", u"frm_Remote2"})
      if (Window* v = c.forms.Loaded(name); v && v->Visible()) v->Unload();
    StopSound(c);
    return;
  }
  c.desktop.SetWindowPos(hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  c.desktop.SetWindowPos(hWnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  MinimizeHall(c);
  c.core.g_bAutoPlay = 0;
  c.core.g_iTurnSeconds = 20;
  c.core.g_bFastBid = 0;
  c.core.g_bHiddenByBossKey = 0;
  if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->FixBuffPos();
  c.core.g_iIdleTurns = 0;
  for (Window* w : bubbles) {
    if (auto* bubble = dynamic_cast<frmSpeakBox*>(w)) bubble->tmrFadeIn.SetEnabled(false);
    SetWindowAlpha(c, w->hWnd(), 0);
    w->Hide();
    SetWindowTopmost(c, *w, true);
  }
}

void MainForm::Form_Unload(int16_t& /*cancel*/) {
  Client& c = client;
  RemoveTableWindowProc(c, *this);
  if (c.sound.g_bMusicOn) StopMusic(c);
  if (c.sound.g_bVoiceOn) StopSound(c);
  if (c.props.Prop_GameDllState > 0) StopPropPlugin(c, 1);
  c.props.g_oPropDll.reset();
  // The video link logs out (nothing, without a login); a running camera
  // stops and closes.
  P2PSocket1.Logout();
  if (c.video.g_bCapturing == -1) {
    vcap1.StopCapture();
    vcap1.CloseDevice();
  }
  for (const char16_t* name : {u"frm_Local", u"frm_Remote1", u"frm_Remote2", u"ChuPai", u"frmExit", u"frmOtherExit",
                               u"frmReconnect", u"frmSelect", u"frmSpeakBox", u"FrmDialect", u"frmTiShi", u"Hero",
                               u"VosSet", u"huifu", u"Information", u"Score", u"Talk"})
    if (Window* w = c.forms.Loaded(name)) w->Unload();
  for (Window* w : c.desktop.FindByCaption(u"speakbox")) w->Unload();
  // The table window itself goes with the process.
  c.process.End(0, "the table window was unloaded");
}

}  // namespace qv
