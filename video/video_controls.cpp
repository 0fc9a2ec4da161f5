// The video panes' buttons on the table: the album, the enlarged windows,
// photos, closing the own video, blocking a peer pane and showing it again,
// the hover pictures and the own pane's tooltip box.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "chat/chat.h"
#include "core/client.h"
#include "core/main_form.h"
#include "platform/text/gbk.h"
#include "platform/text/vb.h"
#include "table/layout/picture_tables.h"
#include "video/frm_video.h"
#include "video/video.h"
#include "video/video_internal.h"

namespace qv {

namespace {

// The buttons' pictures at rest and under the pointer, and the tooltips.
struct ButtonRow {
  int32_t rest, hover;
  const char16_t* tip;
};
constexpr ButtonRow kButtons[12] = {
    {533, 534, u"像册"}, {551, 555, u"放大"}, {552, 556, u"拍照"}, {553, 557, u"关闭视频"},
    {550, 554, u"屏蔽"}, {551, 555, u"放大"}, {552, 556, u"照相"}, {558, 559, u"加为好友"},
    {550, 554, u"屏蔽"}, {551, 555, u"放大"}, {552, 556, u"照相"}, {558, 559, u"加为好友"},
};

// A video button's picture: ids 550 to 562 through the video picture table;
// any other id as it stands (and 533 and 534 name no picture: the load
// fails quietly and the button keeps its picture).
void LoadButtonPicture(Client& c, int32_t id, Image& button) {
  const auto& ids = c.layout.g_aVideoPicIds;
  if (id >= 550 && id < 550 + static_cast<int32_t>(ids.size()))
    LoadResourcePicture(c, ids[static_cast<size_t>(id - 550)], u"GIF", button);
  else
    LoadResourcePicture(c, id, u"GIF", button);
}

std::string PhotoFolder(Client& c) { return c.process.AppPath() + "/photo"; }

// The photo folder, made when missing; -1 when it cannot be made or is not a
// real folder (a link is never followed). Otherwise an open descriptor.
int OpenPhotoFolder(Client& c) {
  const std::string folder = PhotoFolder(c);
  struct stat st{};
  if (lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT || mkdir(folder.c_str(), 0755) != 0) return -1;
  }
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string PhotoName(const LocalDateTime& d) {
  return std::to_string(d.year) + std::to_string(d.month) + std::to_string(d.day) + std::to_string(d.hour) +
         std::to_string(d.minute) + std::to_string(d.second) + ".bmp";
}

// The album: the photo folder, made when missing, opened with the desktop's
// program; nothing opens when the folder cannot be made.
void Album(Client& c) {
  int fd = OpenPhotoFolder(c);
  if (fd < 0) return;
  close(fd);
  c.shell.ShellExecuteA(c.forms.MainForm().hWnd(), u"Open", Utf8ToText(PhotoFolder(c)), u"0", u"0", 1);
}

void Enlarge(Client& c, int k) {
  if (VideoWindowShown(c, k)) {
    LoadedVideoWindow(c, k)->Unload();
    return;
  }
  frm_Video& w = k == 0 ? c.forms.frm_Local() : k == 1 ? c.forms.frm_Remote1() : c.forms.frm_Remote2();
  w.Show();
  c.desktop.SetWindowPos(w.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  w.PlaceSmallOrNormal();
  c.video.g_iZoomWindow = static_cast<int16_t>(k);
  c.forms.MainForm().Timer_Zoom.SetEnabled(true);
}

void Photo(Client& c, int k) {
  if (SavePhoto(c, KeptFrame(c, k)))
    ShowPhotoSavedMessage(c);
  else
    PushTickerLine(c, u"照相失败。");
}

void CloseOwnVideo(Client& c) {
  MainForm& t = c.forms.MainForm();
  if (c.video.g_bCapturing == 0 || !t.vcap1.Visible()) return;
  t.vcap1.StopCapture();
  t.vcap1.SetVisible(false);
  t.PicLocal(0).SetVisible(false);
  t.Tiplbl.SetVisible(false);
  t.ImgShow(0).SetVisible(true);
  t.Tou(0).SetVisible(true);
  t.Tou(0).ZOrder(0);
  t.ImgShow(0).ZOrder(0);
  t.Tou(0).SetVisible(true);
  t.Tou(0).ZOrder(0);
  if (c.props.Prop_GameDllState > 0) {
    t.Tou(0).SetVisible(false);
    ReportPane(c, true, 0);
  }
}

void Block(Client& c, int pane) {
  MainForm& t = c.forms.MainForm();
  int16_t& blocked = c.video.g_aVideoSeatStateC[pane - 1];
  if (blocked == -1) return;
  blocked = -1;
  t.PicLocal(pane).SetVisible(false);
  if (pane == 2) {
    t.ImgReplace(0).SetVisible(false);
    t.ImgReplace(1).SetVisible(false);
  }
  VideoDisplay& display = t.vshow1(pane);
  if (display.Visible()) {
    display.SetVisible(false);
    t.ImgKuang(pane).SetVisible(false);
    if (pane == 1) display.Clear();
    ReportPane(c, true, static_cast<int16_t>(pane));
  } else {
    display.SetVisible(true);
    t.ImgKuang(pane).SetVisible(false);
  }
  HideVideoWindow(c, pane);
  t.ImgShow(pane).SetVisible(true);
  t.ImgShow(pane).ZOrder(0);
}

}  // namespace

// ---- Shared helpers -----------------------------------------------------------

const char16_t* VideoWindowName(int k) {
  return k == 0 ? u"frm_Local" : k == 1 ? u"frm_Remote1" : u"frm_Remote2";
}

frm_Video* LoadedVideoWindow(Client& c, int k) {
  return dynamic_cast<frm_Video*>(c.forms.Loaded(VideoWindowName(k)));
}

bool VideoWindowShown(Client& c, int k) { return c.forms.Shown(VideoWindowName(k)); }

void HideVideoWindow(Client& c, int k) { c.forms.HideIfLoaded(VideoWindowName(k)); }

std::vector<uint8_t>& KeptFrame(Client& c, int k) {
  return k == 0 ? c.video.g_aLocalFrame : k == 1 ? c.video.g_aRemoteFrame1 : c.video.g_aRemoteFrame2;
}

// ---- Photos ---------------------------------------------------------------------

std::string PhotoPath(Client& c) { return PhotoFolder(c) + "/" + PhotoName(c.loop.clock().LocalNow()); }

bool SavePhoto(Client& c, const std::vector<uint8_t>& frame) {
  if (frame.empty()) return false;
  const std::string name = PhotoName(c.loop.clock().LocalNow());
  const int dir = OpenPhotoFolder(c);
  if (dir < 0) return false;
  // Written beside its name first, then put in its place whole.
  const std::string temp = ".photo-" + std::to_string(getpid()) + ".tmp";
  bool ok = false;
  int fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) {
    size_t done = 0;
    while (done < frame.size()) {
      ssize_t n = write(fd, frame.data() + done, frame.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ok = close(fd) == 0 && done == frame.size();
    if (ok) ok = renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
    if (!ok) unlinkat(dir, temp.c_str(), 0);
  }
  close(dir);
  return ok;
}

void ShowPhotoSavedMessage(Client& c) { PushTickerLine(c, u"照相成功,照片保存在本机相册中。"); }

// ---- The buttons ------------------------------------------------------------------

void ImCmd_Click(Client& c, int16_t index) {
  switch (index) {
    case 0: Album(c); break;
    case 1: Enlarge(c, 0); break;
    case 5: Enlarge(c, 1); break;
    case 9: Enlarge(c, 2); break;
    case 2: Photo(c, 0); break;
    case 6: Photo(c, 1); break;
    case 10: Photo(c, 2); break;
    case 3: CloseOwnVideo(c); break;
    case 4: Block(c, 1); break;
    case 8: Block(c, 2); break;
    default: break;  // 7 ("加为好友") and anything outside 0 to 10
  }
}

void ImCmd_MouseMove(Client& c, int16_t index) {
  if (index < 0 || index > 11) return;
  MainForm& t = c.forms.MainForm();
  Image& button = t.ImCmd(index);
  int16_t& hover = c.video.g_aVideoButtonState[static_cast<size_t>(index)];
  auto takeHover = [&] {
    if (hover != 0) return;
    hover = -1;
    LoadButtonPicture(c, kButtons[index].hover, button);
  };
  if (index >= 4) {
    takeHover();
    return;
  }
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  const float width = (index == 3 ? 54 : 28) * sx;
  if (index == 0) takeHover();
  t.Tiplbl.SetWidth(width);
  if (index != 0) takeHover();
  t.Tiplbl.SetText(kButtons[index].tip);
  // The box is a line of its font high and never narrower than its text
  // (on the small table the width above cuts the tooltips' last sign).
  t.Tiplbl.SetWidth(std::max(width, TextBoxWidthPx(t.Tiplbl.GetFont(), t.Tiplbl.Text())));
  t.Tiplbl.SetHeight(static_cast<float>(TextBoxLineHeightPx(t.Tiplbl.GetFont())));
  t.Tiplbl.SetLeft(t.PicLocal(0).Left() + button.Left() + button.Width());
  t.Tiplbl.SetTop(t.PicLocal(0).Top() + 10 * sy);
  // Under the camera picture the strip lies at the table's foot: a box that
  // would reach past the table's lower edge stands on it instead, whole.
  const float foot = t.Pic1.ScaleHeight();
  if (t.Tiplbl.Top() + t.Tiplbl.Height() > foot) t.Tiplbl.SetTop(std::max(0.0f, foot - t.Tiplbl.Height()));
  t.Tiplbl.SetVisible(true);
  t.Tiplbl.ZOrder(0);
}

void PicLocal_MouseMove(Client& c) {
  MainForm& t = c.forms.MainForm();
  if (t.Tiplbl.Visible()) t.Tiplbl.SetVisible(false);
  for (int16_t i = 0; i < 12; ++i) {
    int16_t& hover = c.video.g_aVideoButtonState[static_cast<size_t>(i)];
    if (hover != -1) continue;
    LoadButtonPicture(c, kButtons[i].rest, t.ImCmd(i));
    hover = 0;
  }
}

void ImgShow_Click(Client& c, int16_t index) {
  MainForm& t = c.forms.MainForm();
  if (index == 1 || index == 2) {
    c.video.g_aVideoSeatStateC[static_cast<size_t>(index - 1)] = 0;
    ReportPane(c, false, index);
    if (index == 2) {
      t.ImgReplace(c.layout.g_dScaleX >= 1.0f ? 0 : 1).SetVisible(true);
      t.Nid(2).ZOrder(0);
      t.Cash(2).ZOrder(0);
      t.Level(2).ZOrder(0);
    }
    t.ImgKuang(index).SetVisible(true);
    t.PicLocal(index).SetVisible(true);
    t.vshow1(index).SetFormat(t.vcap1.GetVideoFormat());
    t.vshow1(index).SetVisible(true);
    t.vshow1(index).ZOrder(0);
    (index == 1 ? t.Timer_Vshow1 : t.Timer_Vshow2).SetEnabled(true);
    t.ImgShow(index).SetVisible(false);
  } else if (index == 0 && c.video.g_bCapturing != 0) {
    t.vcap1.StartCapture();
    t.vcap1.SetVisible(true);
    t.PicLocal(0).SetVisible(true);
    t.vcap1.ZOrder(0);
    t.ImgShow(0).SetVisible(false);
    t.Tou(0).SetVisible(false);
    t.Tou(0).SetEnabled(false);
    ReportPane(c, false, 0);
  }
}

// ---- Wiring -------------------------------------------------------------------------

void LoadVideoButtonsAtRest(Client& c) {
  MainForm& t = c.forms.MainForm();
  for (int i = 0; i < 12; ++i) LoadButtonPicture(c, kButtons[i].rest, t.ImCmd(i));
}

void WireVideoEvents(MainForm& t) {
  Client& c = t.client;
  t.vcap1.SetCamera(VideoCameraNamed(c.options.camera));
  t.vcap1.FrameCaptured = [&c](VideoBytes& data) { vcap1_FrameCaptured(c, data); };
  t.P2PSocket1.ServerStatus = [&c](int16_t status) { P2PSocket1_ServerStatus(c, status); };
  t.P2PSocket1.ChannelStateChanged = [&c](int16_t ch, int16_t state) {
    P2PSocket1_ChannelStateChanged(c, ch, state);
  };
  t.P2PSocket1.DataReceived = [&c](int16_t ch, const VideoBytes& data) { P2PSocket1_DataReceived(c, ch, data); };
  t.Timer_Zoom.onTimer = [&c] { Timer_Zoom_Timer(c); };
  t.Timer_Vshow1.onTimer = [&c] { Timer_Vshow1_Timer(c); };
  t.Timer_Vshow2.onTimer = [&c] { Timer_Vshow2_Timer(c); };
  t.ImCmd.on.Click = [&c](int16_t i) { ImCmd_Click(c, i); };
  t.ImCmd.on.MouseMove = [&c](int16_t i, int16_t, int16_t, float, float) { ImCmd_MouseMove(c, i); };
  t.PicLocal.on.MouseMove = [&c](int16_t, int16_t, int16_t, float, float) { PicLocal_MouseMove(c); };
  t.ImgShow.on.Click = [&c](int16_t i) { ImgShow_Click(c, i); };
  // The peer panes' buttons carry their tooltips themselves.
  for (int i = 4; i < 12; ++i) t.ImCmd(i).SetToolTipText(kButtons[i].tip);
  for (int i = 0; i < 3; ++i) t.ImgShow(i).SetToolTipText(u"打开视频");
}

}  // namespace qv
