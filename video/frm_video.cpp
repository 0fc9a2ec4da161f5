#include "video/frm_video.h"

#include <cmath>

#include "core/client.h"
#include "core/main_form.h"
#include "platform/text/vb.h"
#include "table/layout/picture_tables.h"

namespace qv {

namespace {

// The three sizes, design twips: window, display and the buttons' top.
struct SizeRow {
  float width, height;
  float displayWidth, displayHeight, displayLeft, displayTop;
  float buttonsTop;
};
constexpr SizeRow kSizes[3] = {
    {2625, 2070, 2400, 1800, 110, 230, 30},
    {4140, 3225, 3840, 2880, 150, 240, 0},
    {6510, 5115, 6000, 4500, 240, 480, 80},
};
// Button lefts after a return to the normal size.
constexpr float kNormalLefts[3] = {3750, 3380, 3000};

// The skin of a size; a table without its picture ids (not laid out) names
// no skin, which leaves the window's picture as it is.
int32_t SkinId(const LayoutState& l, int size, int16_t offset) {
  return static_cast<int32_t>(Val(l.g_aVideoWindowPicIds[static_cast<size_t>(size)])) + offset;
}

// Whole twips, halves to the even neighbour.
float WholeTwips(double v) { return static_cast<float>(std::nearbyint(v)); }

}  // namespace

frm_Video::frm_Video(Client& c, std::u16string instanceName) : Window(c.desktop, std::move(instanceName)), client(c) {
  index_ = Name() == u"frm_Local" ? 0 : Name() == u"frm_Remote1" ? 1 : 2;
  const char16_t* pictures[] = {u"video close", u"video enlarge", u"video shrink"};
  for (int i = 0; i < 3; ++i) {
    ImgCmd(i).SetStretch(true);
    ImgCmd(i).SetPicture(Picture::FromDesign(pictures[i], 17, 16));
  }
  if (index_ == 0) {
    const char16_t* tips[] = {u"关闭", u"放大", u"缩小"};
    for (int i = 0; i < 3; ++i) ImgCmd(i).SetToolTipText(tips[i]);
  }
  ImgCmd.on.Click = [this](int16_t i) { ImgCmd_Click(i); };
}

void frm_Video::SetWholeSize(float width, float height) {
  SetWidth(WholeTwips(width));
  SetHeight(WholeTwips(height));
}

void frm_Video::Form_Load() {
  const LayoutState& l = client.layout;
  const float sx = l.g_dScaleX, sy = l.g_dScaleY;
  m_iSkinOffset = sx < 1.0f ? 3 : 0;
  LoadResourcePicture(client, SkinId(l, kNormal, m_iSkinOffset), u"GIF", *this);
  vshow1.SetSetting0(true);
  vshow1.SetSetting1(true);
  const SizeRow& n = kSizes[kNormal];
  SetWholeSize(n.width * sx, n.height * sy);
  vshow1.SetWidth(n.displayWidth * sx);
  vshow1.SetHeight(n.displayHeight * sy);
  vshow1.SetTop(n.displayTop * sy);
  vshow1.SetLeft(n.displayLeft * sx);
  for (int i = 0; i < 3; ++i) {
    Image& b = ImgCmd(i);
    b.SetWidth(225 * sx);
    b.SetHeight(240 * sy);
    b.SetLeft(Width() - vshow1.Left() - (i + 1) * b.Width() - i * 0.5f * b.Width());
    b.SetTop(0);
  }
}

void frm_Video::Form_MouseDown(int16_t button, int16_t /*shift*/, float /*x*/, float /*y*/) {
  if (button != vbLeftButton) return;
  desktop().ReleaseCapture();
  desktop().SendMessageA(hWnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

int16_t frm_Video::CurrentSize() const {
  const float sx = client.layout.g_dScaleX;
  const float w = Width();
  for (int16_t s : {kSmall, kNormal, kLarge})
    if (w == static_cast<float>(CInt(kSizes[s].width * sx))) return s;
  return -1;
}

void frm_Video::ImgCmd_Click(int16_t index) {
  const int16_t size = CurrentSize();
  switch (index) {
    case 0:
      Unload();
      break;
    case 1:
      if (size == kSmall)
        ResizeTo(kNormal);
      else if (size == kNormal)
        ResizeTo(kLarge);
      break;
    case 2:
      if (size == kNormal)
        ResizeTo(kSmall);
      else if (size == kLarge)
        ResizeTo(kNormal);
      break;
    default:
      break;
  }
}

void frm_Video::PlaceSmallOrNormal() {
  const MainForm& t = client.forms.MainForm();
  const double ml = t.Left(), mt = t.Top(), mw = t.Width(), mh = t.Height();
  const double top = mt + (mh - Height()) / 2 + (index_ == 0 ? 0.2 * mh : -0.2 * mh);
  const double left = ml + (mw - Width()) / 2 + (index_ == 2 ? 0.2 * mw : -0.2 * mw);
  SetTop(static_cast<float>(top));
  SetLeft(static_cast<float>(left));
}

void frm_Video::ResizeTo(Size size) {
  const LayoutState& l = client.layout;
  const float sx = l.g_dScaleX, sy = l.g_dScaleY;
  const int16_t from = CurrentSize();
  const SizeRow& r = kSizes[size];
  LoadResourcePicture(client, SkinId(l, size, m_iSkinOffset), u"GIF", *this);
  SetWholeSize(r.width * sx, r.height * sy);
  if (size == kLarge) {
    const MainForm& t = client.forms.MainForm();
    const double ml = t.Left(), mt = t.Top(), mw = t.Width(), mh = t.Height();
    const double w = Width(), h = Height();
    const double left = index_ == 2 ? ml + mw - w - 0.05 * mw : ml + 0.05 * mw;
    const double top = index_ == 0 ? mt + mh - h - 0.07 * mh : mt + 0.07 * mh;
    SetLeft(static_cast<float>(left));
    SetTop(static_cast<float>(top));
  } else {
    PlaceSmallOrNormal();
  }
  vshow1.SetWidth(r.displayWidth * sx);
  vshow1.SetHeight(r.displayHeight * sy);
  vshow1.SetTop(r.displayTop * sy);
  vshow1.SetLeft(r.displayLeft * sx);
  client.video.g_iZoomWindow = index_;
  client.forms.MainForm().Timer_Zoom.SetEnabled(true);

  if (size == kNormal) {
    // Back from small the buttons grow by 3/2, back from large they shrink
    // by 2/3.
    const float mul = from == kSmall ? 3 : 2, div = from == kSmall ? 2 : 3;
    for (int i = 0; i < 3; ++i) ImgCmd(i).SetLeft(kNormalLefts[i] * sx);
    for (int i = 0; i < 3; ++i) {
      Image& b = ImgCmd(i);
      b.SetWidth(b.Width() * mul / div);
      b.SetHeight(b.Height() * mul / div);
      b.SetTop(0);
    }
    return;
  }
  // To small or to large, from normal.
  const float mul = size == kSmall ? 2 : 3, div = size == kSmall ? 3 : 2;
  const float edge = (size == kSmall ? 80 : 150) * sx;
  for (int i = 0; i < 3; ++i) {
    Image& b = ImgCmd(i);
    b.SetWidth(b.Width() * mul / div);
    b.SetHeight(b.Height() * mul / div);
    b.SetLeft(i == 0 ? Width() - b.Width() - edge : ImgCmd(i - 1).Left() - b.Width() - 60 * sx);
    b.SetTop(r.buttonsTop * sy);
  }
}

}  // namespace qv
