#include "game/panel_forms.h"

#include "core/client.h"
#include "core/exit_forms.h"
#include "game/history.h"

namespace qv {

Score::Score(Client& c) : Window(c.desktop, u"Score"), client(c) {
  SetCaption(u"战绩板");
  Move(0, 0, 464 * 15, 430 * 15);
  SetPicture(Picture::FromDesign(u"score sheet", 464, 430));
  const float sheetLeft[] = {120, 2400, 4725};
  const float lineLeft[] = {120, 2430, 4725};
  const float touLeft[] = {120, 2520, 4770};
  for (int s = 0; s < 3; ++s) {
    State(s).Move(sheetLeft[s], 1560, 2175, 3090);
    State(s + 4).Move(lineLeft[s], 4965, 2130, 1290);
    Tou(s).SetLeft(touLeft[s]);
    Tou(s).SetStretch(true);
    // The name beside the avatar, as wide as the seat's column leaves.
    ID(s).Move(touLeft[s] + 735, 930, sheetLeft[s] + 2175 - touLeft[s] - 735, 300);
    ID(s).SetBackStyle(vbTransparent);
  }
  Image1.on.Click = [this](int16_t) { Hide(); };
}

namespace {
// The system moves the window with the mouse from a press on its background.
void StartDrag(Client& c, Window& w, int16_t button) {
  if (button != vbLeftButton) return;
  c.desktop.ReleaseCapture();
  c.desktop.SendMessageA(w.hWnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// Selects `row` and scrolls to `top` in a list that has the row.
void FollowRow(ListBox& list, int16_t row, int16_t top) {
  if (row < 0 || row >= list.ListCount()) return;
  list.SetListIndex(row);
  list.SetTopIndex(top);
}
}  // namespace

void Score::Form_Load() { MakePopupTranslucent(client, *this); }

void Score::Form_MouseDown(int16_t button, int16_t, float, float) { StartDrag(client, *this, button); }

Hero::Hero(Client& c) : Window(c.desktop, u"Hero"), client(c) {
  SetCaption(u"英雄榜");
  Move(0, 0, 528 * 15, 385 * 15);
  SetPicture(Picture::FromDesign(u"rounds", 528, 385));
  const float gradeLeft[] = {2130, 4110, 6045};
  for (int s = 0; s < 3; ++s) {
    Grade(s).SetLeft(gradeLeft[s]);
    sunScore(s).SetAutoSize(true);
    sunScore(s).SetLeft(gradeLeft[s]);
    Tou(s).SetLeft(gradeLeft[s]);
    Tou(s).SetStretch(true);
    // The name beside the avatar, over the rest of the seat's list.
    ID(s).Move(gradeLeft[s] + 675, 810, 1725 - 675, 300);
    ID(s).SetBackStyle(vbTransparent);
  }
  Image1.on.Click = [this] { Hide(); };
  Num.on.Click = [this] { Num_Click(); };
  Num.on.DblClick = [this] { Num_DblClick(); };
  Grade.on.Click = [this](int16_t i) { Grade_Click(i); };
  Grade.on.DblClick = [this](int16_t i) {
    LoadRoundSheet(client, static_cast<int16_t>(Grade(i).ListIndex() + 1));
    client.forms.Score().Show();
  };
}

void Hero::Form_Load() {
  MakePopupTranslucent(client, *this);
  SetWindowState(vbNormal);
  for (int i = 0; i < 3; ++i)
    if (Grade(i).ListCount() > 0) Grade(i).SetTopIndex(Grade(i).ListCount() - 1);
}

void Hero::Form_MouseDown(int16_t button, int16_t, float, float) { StartDrag(client, *this, button); }

void Hero::Num_Click() {
  for (int i = 0; i < 3; ++i) FollowRow(Grade(i), Num.ListIndex(), Num.TopIndex());
}

void Hero::Grade_Click(int16_t index) {
  const ListBox& from = Grade(index);
  FollowRow(Num, from.ListIndex(), from.TopIndex());
  for (int i = 0; i < 3; ++i)
    if (i != index) FollowRow(Grade(i), from.ListIndex(), from.TopIndex());
}

void Hero::Num_DblClick() {
  LoadRoundSheet(client, static_cast<int16_t>(Num.ListIndex() + 1));
  client.forms.Score().Show();
}

Information::Information(Client& c) : Window(c.desktop, u"Information"), client(c) {
  Move(0, 0, 220 * 15, 330 * 15);
  SetPicture(Picture::FromDesign(u"player card", 220, 330));
  Label* captions[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8, &Label9};
  const char16_t* texts[] = {u"玩家昵称", u"性    别", u"所 在 地", u"积    分", u"信 用 度",
                             u"登录次数", u"掉线次数", u"胜场次数", u"败场次数"};
  for (int i = 0; i < 9; ++i) {
    captions[i]->SetBackStyle(vbTransparent);
    captions[i]->SetAutoSize(true);
    captions[i]->SetCaption(texts[i]);
    captions[i]->Move(330, 600 + 480.0f * static_cast<float>(i));
    Inf(i).Move(1920, 600 + 480.0f * static_cast<float>(i));
  }
}

void Information::Form_Load() {
  MakePopupTranslucent(client, *this);
  for (int i = 0; i < 9; ++i) {
    Inf(i).style.font.size = 12;
    Inf(i).SetAutoSize(true);
    Inf(i).SetBackStyle(vbTransparent);
  }
}

int32_t MinWealthFactor(const Client& c) {
  int32_t least = 0;
  for (double f : c.game.g_aWealthFactor) {
    const auto v = static_cast<int32_t>(f);
    if (v > 0 && (least == 0 || v < least)) least = v;
  }
  return least;
}

}  // namespace qv
