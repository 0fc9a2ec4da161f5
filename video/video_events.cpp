// The video component's events on the table window and the three one-shot
// redraw timers: the video server's answer to the login, a peer channel that
// opens, the peers' frames, the own camera's frames and their pacing.
#include <algorithm>

#include "core/client.h"
#include "core/main_form.h"
#include "video/frm_video.h"
#include "video/video.h"
#include "video/video_internal.h"

namespace qv {

namespace {

constexpr int16_t kLinked = 10;      // a channel state from which frames may be sent
constexpr int16_t kFullyOpen = 15;   // every frame goes out
constexpr int16_t kPacedFirst = 3;   // a new link's first frames, sent at once
constexpr int16_t kPacedLast = 23;   // then one frame in every 21
// The pacing counters cover channels 1 to 3; channel loops stop there.
constexpr int16_t kPacedChannels = 3;

int16_t LastChannel(const VideoLink& link) { return std::min(link.ChannelCount(), kPacedChannels); }

// Paints a frame into a shown video window.
void PaintIntoWindow(Client& c, int k, const VideoBytes& data) {
  frm_Video* w = LoadedVideoWindow(c, k);
  if (!w || !w->Visible()) return;
  w->vshow1.ShowFrame(data);
  w->vshow1.SetVisible(true);
  w->vshow1.ZOrder(0);
}

// A frame for remote pane `pane` from its player, on a linked channel.
void ShowRemoteFrame(Client& c, int pane, const VideoBytes& data) {
  MainForm& t = c.forms.MainForm();
  VideoState& v = c.video;
  VideoDisplay& display = t.vshow1(pane);
  std::vector<uint8_t>& kept = KeptFrame(c, pane);
  if (!display.Visible() && v.g_aVideoSeatStateB[pane - 1] == 0) {
    // The pane's first opening by a frame.
    ReportPane(c, false, static_cast<int16_t>(pane));
    if (pane == 2) {
      const bool full = c.layout.g_dScaleX >= 1.0f;
      t.ImgReplace(full ? 1 : 0).SetVisible(false);
      t.ImgReplace(full ? 0 : 1).SetVisible(true);
      t.ImgReplace(full ? 0 : 1).ZOrder(0);
      t.Nid(2).ZOrder(0);
      t.Cash(2).ZOrder(0);
      t.Level(2).ZOrder(0);
    }
    t.ImgKuang(pane).SetVisible(true);
    t.ImgKuang(pane).ZOrder(0);
    t.PicLocal(pane).SetVisible(true);
    (pane == 1 ? t.Timer_Vshow1 : t.Timer_Vshow2).SetEnabled(true);
    display.SetVisible(true);
    display.ZOrder(0);
    display.ShowFrame(kept);
    v.g_aVideoSeatStateB[pane - 1] = -1;
  } else {
    display.ShowFrame(data);
  }
  PaintIntoWindow(c, pane, data);
}

}  // namespace

void P2PSocket1_ServerStatus(Client& c, int16_t status) {
  VideoState& v = c.video;
  if (status != VideoLink::kStatusLoggedIn) {
    v.g_bVideoServerOnline = 0;
    return;
  }
  if (v.g_bVideoServerOnline == 0 && v.g_bVideoPeersRequested == 0) {
    v.g_bVideoPeersRequested = -1;
    VideoLink& link = c.forms.MainForm().P2PSocket1;
    for (int seat = 1; seat <= 2; ++seat) {
      const std::u16string& n = c.game.custom[seat].name;
      if (n.empty()) continue;
      // The last channel that holds the player or is free wins.
      int16_t ch = 1;
      for (int16_t j = 1; j <= LastChannel(link); ++j) {
        if (link.UserID(j) == n)
          ch = j;
        else if (n != link.UserID(ch) && link.ChannelState(j) <= 0)
          ch = j;
      }
      if (link.ChannelState(ch) < kLinked && ch <= link.ChannelCount()) link.ConnectChannel(ch, n);
    }
  }
  v.g_bVideoServerOnline = -1;
}

void P2PSocket1_ChannelStateChanged(Client& c, int16_t channel, int16_t state) {
  if (state != 14 && state != kFullyOpen) return;
  MainForm& t = c.forms.MainForm();
  t.P2PSocket1.SendFormat(channel, t.vcap1.GetVideoFormat());
  t.P2PSocket1.SendMode(channel, t.vcap1.CaptureMode());
  t.P2PSocket1.SendData(channel, c.video.g_aLocalFrame);
}

void P2PSocket1_DataReceived(Client& c, int16_t channel, const VideoBytes& data) {
  MainForm& t = c.forms.MainForm();
  VideoLink& link = t.P2PSocket1;
  // Channels outside 1..ChannelCount carry no one's frames.
  if (channel < 1 || channel > link.ChannelCount()) return;
  VideoState& v = c.video;
  const std::u16string u = link.UserID(channel);
  if (u == c.game.custom[1].name) {
    if (link.ChannelState(channel) > 9 && v.g_aVideoSeatStateC[0] == 0) {
      v.g_aRemoteFrame1 = data;
      ShowRemoteFrame(c, 1, data);
    }
  } else if (u == c.game.custom[2].name) {
    // Pane 2 keeps every frame of its player, blocked or not.
    v.g_aRemoteFrame2 = data;
    if (link.ChannelState(channel) > 9 && v.g_aVideoSeatStateC[1] == 0) ShowRemoteFrame(c, 2, data);
  } else {
    t.ImgReplace(0).SetVisible(false);
    t.ImgReplace(1).SetVisible(false);
  }
}

void vcap1_FrameCaptured(Client& c, VideoBytes& frame) {
  VideoState& v = c.video;
  v.g_aLocalFrame.swap(frame);
  const VideoBytes& data = v.g_aLocalFrame;
  VideoLink& link = c.forms.MainForm().P2PSocket1;
  for (int16_t ch = 1; ch <= LastChannel(link); ++ch) {
    const int16_t state = link.ChannelState(ch);
    if (state < kLinked) continue;
    if (state == kFullyOpen) {
      link.SendData(ch, data);
      continue;
    }
    int16_t& k = v.g_aVideoSeatStateA[ch - 1];
    if (k < kPacedFirst) {
      link.SendData(ch, data);
      ++k;
    } else if (k < kPacedLast) {
      ++k;
    } else {
      k = kPacedFirst;
      link.SendData(ch, data);
    }
  }
  PaintIntoWindow(c, 0, data);
}

void Timer_Zoom_Timer(Client& c) {
  c.forms.MainForm().Timer_Zoom.SetEnabled(false);
  const int16_t k = c.video.g_iZoomWindow;
  if (k < 0 || k > 2) return;
  if (frm_Video* w = LoadedVideoWindow(c, k)) w->vshow1.ShowFrame(KeptFrame(c, k));
}

void Timer_Vshow1_Timer(Client& c) {
  MainForm& t = c.forms.MainForm();
  t.Timer_Vshow1.SetEnabled(false);
  if (!t.PicLocal(1).Visible()) return;
  t.vshow1(1).ShowFrame(c.video.g_aRemoteFrame1);
  t.vshow1(1).ShowFrame(c.video.g_aRemoteFrame1);
}

void Timer_Vshow2_Timer(Client& c) {
  MainForm& t = c.forms.MainForm();
  t.Timer_Vshow2.SetEnabled(false);
  if (!t.PicLocal(2).Visible()) return;
  t.vshow1(2).ShowFrame(c.video.g_aRemoteFrame2);
  t.vshow1(2).ShowFrame(c.video.g_aRemoteFrame2);
}

}  // namespace qv
