#include "core/title_bar.h"

#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/main_form.h"
#include "table/interaction/table_buttons.h"
#include "table/layout/vos_set.h"

namespace qv {

namespace {

// The skin picture's slices: 8-pixel edges (120 twips), a 20-pixel title
// band (300 twips); the right slices start 570 twips in, the bottom ones
// 3,180 twips down.
constexpr float kEdge = 120, kBand = 300;
constexpr float kSkinRight = 570, kSkinBottom = 3180, kSkinSide = 2880;

// Both buttons back to their normal pictures, once after a hover.
void ResetTitleButtons(Client& c) {
  if (c.core.bTitleButtonsIdle != 0) return;
  MainForm& t = c.forms.MainForm();
  c.core.bTitleButtonsIdle = -1;
  t.ImgClose(0).SetPicture(t.ImgClose(1).GetPicture());
  t.ImgMin(0).SetPicture(t.ImgMin(1).GetPicture());
}

void Hover(Client& c, ControlArray<Image>& button) {
  if (c.core.bTitleButtonsIdle != -1) return;
  button(0).SetPicture(button(2).GetPicture());
  c.core.bTitleButtonsIdle = 0;
}

// A title-bar button shows the picture its member `entry` holds (2 the
// hover picture, 3 the pressed one); only member 0 is the button.
void ShowButtonPicture(ControlArray<Image>& button, int16_t index, int entry) {
  if (index == 0) button(0).SetPicture(button(entry).GetPicture());
}

}  // namespace

void PaintSkinFrame(Client& c) {
  MainForm& t = c.forms.MainForm();
  const Picture& skin = t.Skin.GetPicture();
  const float w = t.Width(), h = t.Height();
  struct Piece {
    float x, y, width, height, srcX, srcY, srcWidth, srcHeight;
  };
  const Piece pieces[] = {
      {0, 0, kEdge, kBand, 0, 0, kEdge, kBand},                                         // top left
      {kEdge, 0, w - 2 * kEdge, kBand, kEdge, 0, kEdge, kBand},                         // top
      {w - kEdge, 0, kEdge, kBand, kSkinRight, 0, kEdge, kBand},                        // top right
      {0, kBand, kEdge, h - kBand - kEdge, 0, kBand, kEdge, kSkinSide},                 // left
      {w - kEdge, kBand, kEdge, h - kBand - kEdge, kSkinRight, kBand, kEdge, kSkinSide},  // right
      {0, h - kEdge, kEdge, kEdge, 0, kSkinBottom, kEdge, kEdge},                       // bottom left
      {kEdge, h - kEdge, w - 2 * kEdge, kEdge, kEdge, kSkinBottom, kEdge, kEdge},       // bottom
      {w - kEdge, h - kEdge, kEdge, kEdge, kSkinRight, kSkinBottom, kEdge, kEdge},      // bottom right
  };
  for (const Piece& p : pieces)
    t.PaintPicture(skin, p.x, p.y, p.width, p.height, p.srcX, p.srcY, p.srcWidth, p.srcHeight);

  if (!t.Icon().IsNothing()) {
    t.ImgIcon.SetPicture(t.Icon());
    t.ImgIcon.SetStretch(true);
    t.ImgIcon.Move(50, 50, 240, 240);
  }
  Image& close = t.ImgClose(0);
  close.SetLeft(t.ScaleWidth() - close.Width() - 70);
  close.SetTop(25);
  close.SetPicture(t.ImgClose(1).GetPicture());
  close.ZOrder(0);
  Image& min = t.ImgMin(0);
  min.SetLeft(close.Left() - min.Width() - 30);
  min.SetTop(25);
  min.SetPicture(t.ImgMin(1).GetPicture());
  min.ZOrder(0);
  t.LbMove.Move(290, 0, min.Left() - 290, close.Height() + 50);
  t.lcaption.Move(300, 25);
  t.lcaption.SetForeColor(0xFFFFFF);
}

void ImgClose_Click(Client& c, int16_t index) {
  if (index == 0) AnNiu_Click(c, 8);
}

void ImgClose_MouseDown(Client& c, int16_t index, int16_t, int16_t, float, float) {
  ShowButtonPicture(c.forms.MainForm().ImgClose, index, 3);
}

void ImgClose_MouseMove(Client& c, int16_t index, int16_t, int16_t, float, float) {
  if (index == 0) Hover(c, c.forms.MainForm().ImgClose);
}

void ImgClose_MouseUp(Client& c, int16_t index, int16_t, int16_t, float, float) {
  ShowButtonPicture(c.forms.MainForm().ImgClose, index, 2);
}

void ImgMin_Click(Client& c, int16_t index) {
  if (index != 0) return;
  c.forms.MainForm().SetWindowState(vbMinimized);
  c.forms.Talk().Hide();
  c.forms.huifu().Hide();
  c.forms.VosSet().Hide();
}

void ImgMin_MouseDown(Client& c, int16_t index, int16_t, int16_t, float, float) {
  ShowButtonPicture(c.forms.MainForm().ImgMin, index, 3);
}

void ImgMin_MouseMove(Client& c, int16_t index, int16_t, int16_t, float, float) {
  if (index == 0) Hover(c, c.forms.MainForm().ImgMin);
}

void ImgMin_MouseUp(Client& c, int16_t index, int16_t, int16_t, float, float) {
  ShowButtonPicture(c.forms.MainForm().ImgMin, index, 2);
}

void LbMove_MouseDown(Client& c, int16_t button, int16_t, float, float) {
  if (button != vbLeftButton) return;
  MainForm& t = c.forms.MainForm();
  c.forms.Talk().Hide();
  c.forms.huifu().Hide();
  t.LbMove.SetMousePointer(vbSizeAll);
  c.desktop.ReleaseCapture();
  // The system's move by the caption; it follows the mouse until the button
  // is released.
  c.desktop.SendMessageA(t.hWnd(), WM_SYSCOMMAND, static_cast<int32_t>(SC_MOVE_DRAG), 0);
}

void LbMove_MouseMove(Client& c, int16_t, int16_t, float, float) {
  c.forms.MainForm().LbMove.SetMousePointer(vbArrow);
  ResetTitleButtons(c);
}

void TitleBar_FormMouseMove(Client& c) { ResetTitleButtons(c); }

void MainForm::Form_MouseMove(int16_t, int16_t, float, float) { TitleBar_FormMouseMove(client); }

void MainForm::Form_SystemCommand(int32_t command) {
  // The window manager's close (SC_CLOSE) takes the default: the window
  // unloads, and its unload ends the program, as any close from outside.
  if (command == SC_MINIMIZE) {
    ImgMin_Click(client, 0);
  } else {
    Window::Form_SystemCommand(command);
  }
}

void BindTitleBar(MainForm& t) {
  Client& c = t.client;
  t.ImgClose.on.Click = [&c](int16_t i) { ImgClose_Click(c, i); };
  t.ImgClose.on.MouseDown = [&c](int16_t i, int16_t b, int16_t s, float x, float y) {
    ImgClose_MouseDown(c, i, b, s, x, y);
  };
  t.ImgClose.on.MouseMove = [&c](int16_t i, int16_t b, int16_t s, float x, float y) {
    ImgClose_MouseMove(c, i, b, s, x, y);
  };
  t.ImgClose.on.MouseUp = [&c](int16_t i, int16_t b, int16_t s, float x, float y) {
    ImgClose_MouseUp(c, i, b, s, x, y);
  };
  t.ImgMin.on.Click = [&c](int16_t i) { ImgMin_Click(c, i); };
  t.ImgMin.on.MouseDown = [&c](int16_t i, int16_t b, int16_t s, float x, float y) {
    ImgMin_MouseDown(c, i, b, s, x, y);
  };
  t.ImgMin.on.MouseMove = [&c](int16_t i, int16_t b, int16_t s, float x, float y) {
    ImgMin_MouseMove(c, i, b, s, x, y);
  };
  t.ImgMin.on.MouseUp = [&c](int16_t i, int16_t b, int16_t s, float x, float y) { ImgMin_MouseUp(c, i, b, s, x, y); };
  t.LbMove.on.MouseDown = [&c](int16_t b, int16_t s, float x, float y) { LbMove_MouseDown(c, b, s, x, y); };
  t.LbMove.on.MouseMove = [&c](int16_t b, int16_t s, float x, float y) { LbMove_MouseMove(c, b, s, x, y); };
}

}  // namespace qv
