// The hand's four video steps: the own camera, the video-server login, the
// peer requests and leaving video.
#include "chat/chat.h"
#include "core/client.h"
#include "core/main_form.h"
#include "video/frm_video.h"
#include "video/video.h"
#include "video/video_internal.h"

namespace qv {

constexpr int32_t kVideoServerPort = 8888;
constexpr int16_t kVideoChannels = 2;

void ReportPane(Client& c, bool stops, int16_t pane) {
  if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll)
    c.props.g_oPropDll->rec_state(2, stops ? int16_t{-1} : int16_t{0}, pane);
}

void OpenLocalVideo(Client& c) {
  VideoState& v = c.video;
  if (v.g_bVideoOff == 0 || v.g_aVideoOnce[0] != 0) return;
  v.g_aVideoOnce[0] = -1;
  MainForm& t = c.forms.MainForm();
  t.PicLocal(0).SetVisible(false);
  t.vcap1.SetVisible(false);
  if (v.g_bCapturing == 0) {
    t.vcap1.OpenDevice();
    Image& tou = t.Tou(0);
    t.vcap1.SetTop(tou.Top());
    t.vcap1.SetLeft(tou.Left());
    t.vcap1.SetHeight(tou.Height() - 7 * c.layout.g_dScaleX);
    t.vcap1.SetWidth(tou.Width());
    // The props label around the picture, by unscaled offsets.
    t.Proponeself.SetTop(t.vcap1.Top() - 10);
    t.Proponeself.SetLeft(t.vcap1.Left() - 10);
    t.Proponeself.SetHeight(t.vcap1.Height() + 35);
    t.Proponeself.SetWidth(t.vcap1.Width() + 15);
    t.Proponeself.SetEnabled(true);
    t.Proponeself.ZOrder(0);
    t.vcap1.SetSetting4(true);
    t.vcap1.SetSetting2(true);
    t.vcap1.SetCaptureMode(2);
    t.vcap1.SetSetting1(false);
    t.vcap1.SetVisible(false);
    if (t.vcap1.StartCapture() == 0) {
      v.g_bCapturing = -1;
      t.PicLocal(0).SetTop(t.vcap1.Top() + t.vcap1.Height());
    } else {
      v.g_bCapturing = 0;
      t.vcap1.SetVisible(false);
      t.PicLocal(0).SetVisible(false);
      PushTickerLine(c, u"您没有视频设备或您的视频源正在使用。");
    }
  }
  ShowLocalVideo(c, v.g_bCapturing);
}

void ShowLocalVideo(Client& c, int16_t capturing) {
  if (capturing == 0) return;
  MainForm& t = c.forms.MainForm();
  SkipOnError([&] { t.Tou(0).SetVisible(true); });
  SkipOnError([&] { ReportPane(c, false, 0); });
  SkipOnError([&] { t.vcap1.SetVisible(true); });
  SkipOnError([&] { t.PicLocal(0).SetVisible(true); });
  SkipOnError([&] { t.vcap1.ZOrder(0); });
}

void LoginVideoServer(Client& c) {
  VideoState& v = c.video;
  if (v.g_bVideoOff == 0 || v.g_aVideoOnce[1] != 0) return;
  v.g_aVideoOnce[1] = -1;
  v.g_aVideoOnce[3] = 0;
  if (c.core.g_bVideoOn != 0) {
    MainForm& t = c.forms.MainForm();
    v.g_bVideoServerOnline = 0;
    v.g_bVideoPeersRequested = 0;
    SkipOnError([&] { t.P2PSocket1.SetServerAddress(c.launch.g_sServerHost); });
    SkipOnError([&] { t.P2PSocket1.SetServerPort(kVideoServerPort); });
    SkipOnError([&] { t.P2PSocket1.SetChannelCount(kVideoChannels); });
    SkipOnError([&] { t.P2PSocket1.Login(c.game.custom[0].name); });
  }
  ShowLocalVideo(c, v.g_bCapturing);
}

void RequestPeerVideo(Client& c) {
  VideoState& v = c.video;
  if (v.g_bVideoOff == 0 || v.g_aVideoOnce[2] != 0) return;
  v.g_aVideoOnce[2] = -1;
  v.g_aVideoOnce[3] = 0;
  if (c.core.g_bVideoOn == 0) return;
  VideoLink& link = c.forms.MainForm().P2PSocket1;
  for (int seat = 1; seat <= 2; ++seat) {
    const std::u16string& n = c.game.custom[seat].name;
    // The seat's own channel unless another one holds the player or, taken
    // in order, is free; an empty name is asked for like any other.
    auto ch = static_cast<int16_t>(seat);
    for (int16_t j = 1; j <= 2; ++j) {
      if (link.UserID(j) == n) {
        ch = j;
        break;
      }
      if (n != link.UserID(ch) && link.ChannelState(j) < 1) {
        ch = j;
        break;
      }
    }
    SkipOnError([&] {
      if (link.ChannelState(ch) < 10 && ch <= link.ChannelCount()) link.ConnectChannel(ch, n);
    });
  }
}

void ExitVideo(Client& c) {
  VideoState& v = c.video;
  if (v.g_bVideoOff == 0 || v.g_aVideoOnce[3] != 0) return;
  v.g_aVideoOnce[3] = -1;
  v.g_aVideoOnce[0] = v.g_aVideoOnce[1] = v.g_aVideoOnce[2] = 0;
  if (c.core.g_bVideoOn == 0) return;
  MainForm& t = c.forms.MainForm();
  for (int seat = 1; seat <= 2; ++seat) {
    const std::u16string name = c.game.custom[seat].name;
    SkipOnError([&] { t.vshow1(seat).SetVisible(false); });
    SkipOnError([&] { t.PicLocal(seat).SetVisible(false); });
    SkipOnError([&] { t.ImgKuang(seat).SetVisible(false); });
    SkipOnError([&] { t.ImgShow(seat).SetVisible(false); });
    SkipOnError([&] { t.ImgReplace(seat - 1).SetVisible(false); });
    SkipOnError([&] { t.Tou(seat).SetVisible(true); });
    SkipOnError([&] { t.Tou(seat).ZOrder(0); });
    if (!name.empty()) SkipOnError([&] { ReportPane(c, true, static_cast<int16_t>(seat)); });
    for (int16_t j = 1; j <= 2; ++j)
      SkipOnError([&] {
        if (t.P2PSocket1.UserID(j) == name) t.P2PSocket1.CloseChannel(j);
      });
    v.g_aVideoSeatStateB[seat - 1] = 0;
    v.g_aVideoSeatStateC[seat - 1] = 0;
    v.g_aVideoSeatStateA[seat - 1] = 0;
    SkipOnError([&] { HideVideoWindow(c, seat); });
    (seat == 1 ? v.g_aRemoteFrame1 : v.g_aRemoteFrame2).clear();
  }
  if (v.g_bCapturing != 0) {
    SkipOnError([&] { t.vcap1.StopCapture(); });
    SkipOnError([&] { t.vcap1.SetVisible(false); });
    SkipOnError([&] { t.PicLocal(0).SetVisible(false); });
    SkipOnError([&] { t.Tiplbl.SetVisible(false); });
    SkipOnError([&] { t.ImgShow(0).SetVisible(false); });
    SkipOnError([&] { t.Tou(0).SetVisible(true); });
    SkipOnError([&] { t.Tou(0).ZOrder(0); });
    SkipOnError([&] { ReportPane(c, true, 0); });
  }
  SkipOnError([&] { t.P2PSocket1.Logout(); });
  v.g_bVideoPeersRequested = -1;
  c.core.g_bVideoSettingDirty = 0;
  v.g_bCapturing = 0;
}

}  // namespace qv
