// The history window, the two-line ticker and the two phrase buttons.
#include "chat/chat.h"
#include "chat/chat_forms.h"
#include "chat/sound.h"
#include "core/client.h"
#include "core/main_form.h"
#include "table/layout/picture_tables.h"

namespace qv {

namespace {

struct WordPictures {
  int32_t normal, hover, pressed;
};
// Full-size and small pictures of imgword1 and imgword2.
constexpr WordPictures kWordPictures[2][2] = {
    {{516, 518, 410}, {520, 522, 412}},
    {{517, 519, 411}, {521, 523, 413}},
};

const WordPictures& PicturesOf(Client& c, int list) {
  return kWordPictures[list == 2 ? 1 : 0][c.layout.g_dScaleX == 1.0f ? 0 : 1];
}

Image& WordButton(Client& c, int list) {
  MainForm& t = c.forms.MainForm();
  return list == 2 ? t.imgword2 : t.imgword1;
}

int16_t& WordHover(Client& c, int list) { return list == 2 ? c.interaction.g_bWord2Hover : c.interaction.g_bWord1Hover; }

void MakeTopmost(Client& c, Window& w) { c.desktop.SetWindowPos(w.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE); }

}  // namespace

void PlaceBesideTable(Client& c, Window& w) {
  MainForm& t = c.forms.MainForm();
  w.SetTop(t.Top() + t.Pic1.Top() + 0.685f * t.Pic1.Height());
  w.SetLeft(t.Left() + t.Pic1.Left() + 0.3f * t.Pic1.Width());
}

void MakeTranslucent(Client& c, Window& w, bool onlyVersion5) {
  OsVersionInfo v = c.desktop.GetVersionExA();
  bool layered = v.platformId == 2 && (v.majorVersion == 5 || (!onlyVersion5 && v.majorVersion == 6));
  if (!layered) return;
  int32_t style = c.desktop.GetWindowLongA(w.hWnd(), GWL_EXSTYLE);
  c.desktop.SetWindowLongA(w.hWnd(), GWL_EXSTYLE, style | WS_EX_LAYERED);
  c.desktop.SetLayeredWindowAttributes(w.hWnd(), 0, 200, LWA_ALPHA);
}

void PushTickerLine(Client& c, const std::u16string& text) {
  MainForm& t = c.forms.MainForm();
  ListBox& upper = t.Sysmsg(0);
  ListBox& lower = t.Sysmsg(1);
  if (lower.ListCount() > 0) {
    std::u16string moved = lower.List(0);
    upper.Clear();
    upper.AddItem(moved);
    lower.Clear();
    lower.AddItem(text);
  } else if (upper.ListCount() > 0) {
    lower.Clear();
    lower.AddItem(text);
  } else {
    upper.Clear();
    upper.AddItem(text);
  }
}

void OpenTalkWindow(Client& c) {
  Talk& talk = c.forms.Talk();
  MakeTopmost(c, talk);
  PlaceBesideTable(c, talk);
  talk.Show();
}

void ToggleTalkWindow(Client& c) {
  huifu& phrases = c.forms.huifu();
  if (phrases.Visible()) phrases.Hide();
  Talk& talk = c.forms.Talk();
  if (talk.Visible()) {
    talk.Hide();
    return;
  }
  OpenTalkWindow(c);
}

void imgword_Click(Client& c, int list) {
  Talk& talk = c.forms.Talk();
  if (talk.Visible()) talk.Hide();
  huifu& h = c.forms.huifu();
  ListBox& mine = list == 2 ? h.List2 : h.List1;
  ListBox& other = list == 2 ? h.List1 : h.List2;
  if (h.Visible()) {
    if (!mine.Visible()) {
      mine.SetVisible(true);
      other.SetVisible(false);
    } else {
      h.Hide();
    }
    return;
  }
  MakeTopmost(c, h);
  PlaceBesideTable(c, h);
  mine.SetVisible(true);
  other.SetVisible(false);
  h.Show();
}

void imgword_MouseMove(Client& c, int list) {
  int16_t& hover = WordHover(c, list);
  if (hover) return;
  hover = -1;
  LoadResourcePicture(c, PicturesOf(c, list).hover, u"GIF", WordButton(c, list));
}

void imgword_MouseDown(Client& c, int list) {
  if (WordHover(c, list)) LoadResourcePicture(c, PicturesOf(c, list).pressed, u"GIF", WordButton(c, list));
}

void imgword_MouseUp(Client& c, int list) {
  if (WordHover(c, list)) LoadResourcePicture(c, PicturesOf(c, list).hover, u"GIF", WordButton(c, list));
}

}  // namespace qv
