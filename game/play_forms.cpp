#include "game/play_forms.h"

#include "chat/sound.h"
#include "core/exit_forms.h"
#include "core/client.h"
#include "core/main_form.h"
#include "game/play.h"
#include "table/layout/picture_tables.h"

namespace qv {

namespace {
constexpr const char16_t* kNextPage = u"下一页";
constexpr const char16_t* kPreviousPage = u"上一页";

}  // namespace

frmSelect::frmSelect(Client& c) : Window(c.desktop, u"frmSelect"), client(c) {
  SetScaleMode(vbPixels);
  Move(0, 0, 277 * 15, 199 * 15);
  SetPicture(Picture::FromDesign(u"choose readings", 277, 199));
  lbSelect(0).SetForeColor(0xFFFFFF);
  lbSelect(0).SetBackStyle(vbTransparent);
  imgnext.SetStretch(true);
  imgCancel.SetStretch(true);
  LoadResourcePicture(c, 890, u"GIF", imgnext);
  LoadResourcePicture(c, 892, u"GIF", imgCancel);
  // Two labels that hold state only (the page buttons are the pictures).
  lbNext.SetCaption(kNextPage);
  lbCancel.SetCaption(u"取 消");
  lbNext.SetVisible(false);
  lbCancel.SetVisible(false);
  Pic1.SetVisible(false);
  Pic1.SetPicture(Picture::FromDesign(u"choose readings small", 216, 155));
  lbSelect.on.Click = [this](int16_t index) { ConfirmReading(client, index); };
  imgnext.on.Click = [this] { imgnext_Click(); };
  imgCancel.on.Click = [this] { imgCancel_Click(); };
  imgnext.on.MouseMove = [this](int16_t, int16_t, float, float) { imgnext_MouseMove(); };
  imgCancel.on.MouseMove = [this](int16_t, int16_t, float, float) { imgCancel_MouseMove(); };
}

void frmSelect::Form_Load() {
  Client& c = client;
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  if (sx < 1) {
    Move(Left(), Top(), 3240, 2325);
    SetPicture(Pic1.GetPicture());
    Label& first = lbSelect(0);
    first.SetHeight(first.Height() * sy + 1);
    first.SetWidth(first.Width() * sx + 2);
    first.SetLeft(first.Left() - 7 * sx);
    first.SetTop(first.Top() - 13 * sy);
    imgnext.Move(30 * sx, 155 * sy);
    imgCancel.Move(150 * sx, 155 * sy);
  }
  SetWindowTopmost(c, *this, true);
  CentreOverTable(c, *this);
  const int16_t readings = c.game.g_iCandidateCount;
  for (int i = 1; i <= 8; ++i) {
    if (!lbSelect.Exists(i)) lbSelect.Load(i);
    Label& option = lbSelect(i);
    const Label& above = lbSelect(i - 1);
    option.SetEnabled(false);
    option.SetVisible(false);
    option.SetLeft(above.Left());
    option.SetTop(above.Top() + 1.2f * option.Height());
    if (i == 4) {
      // Page 2 starts at the top; with nine readings it holds five, one row higher.
      option.SetTop(lbSelect(0).Top());
      if (readings == 9) option.SetTop(option.Top() - 1.2f * option.Height());
    }
  }
  imgnext.SetVisible(readings >= 4);
}

void frmSelect::imgnext_Click() {
  Client& c = client;
  const int16_t readings = c.game.g_iCandidateCount;
  const bool toSecond = lbNext.Caption() == kNextPage;
  lbNext.SetCaption(toSecond ? kPreviousPage : kNextPage);
  LoadResourcePicture(c, toSecond ? 894 : 890, u"GIF", imgnext);
  for (int i = 0; i < readings && i <= 8; ++i) {
    const bool show = (i >= 4) == toSecond;
    lbSelect(i).SetEnabled(show);
    lbSelect(i).SetVisible(show);
  }
}

void frmSelect::imgCancel_Click() {
  MainForm& t = client.forms.MainForm();
  if (!t.Enabled()) t.SetEnabled(true);
  Unload();
}

void frmSelect::imgnext_MouseMove() {
  GameState& g = client.game;
  if (g.g_bPageButtonHover) return;
  g.g_bPageButtonHover = -1;
  LoadResourcePicture(client, lbNext.Caption() == kNextPage ? 891 : 895, u"GIF", imgnext);
}

void frmSelect::imgCancel_MouseMove() {
  GameState& g = client.game;
  if (g.g_bCancelButtonHover) return;
  g.g_bCancelButtonHover = -1;
  LoadResourcePicture(client, 893, u"GIF", imgCancel);
}

void frmSelect::Form_MouseMove(int16_t, int16_t, float, float) {
  GameState& g = client.game;
  if (g.g_bPageButtonHover) {
    g.g_bPageButtonHover = 0;
    LoadResourcePicture(client, lbNext.Caption() == kNextPage ? 890 : 894, u"GIF", imgnext);
  }
  if (g.g_bCancelButtonHover) {
    g.g_bCancelButtonHover = 0;
    LoadResourcePicture(client, 892, u"GIF", imgCancel);
  }
}

ChuPai::ChuPai(Client& c) : Window(c.desktop, u"ChuPai"), client(c) {
  SetCaption(u"出牌非法");
  Move(0, 0, 176 * 15, 63 * 15);
  SetPicture(Picture::FromDesign(u"出牌不符合规则", 176, 63));
  Label1.SetBackStyle(vbTransparent);
  Label1.on.Click = [this] { Hide(); };
}

void ChuPai::Form_Load() {
  Show();
  CentreOverTable(client, *this);
}

}  // namespace qv
