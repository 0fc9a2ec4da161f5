#include "chat/chat_forms.h"

#include "chat/chat.h"
#include "chat/sound.h"
#include "core/client.h"
#include "core/ini_file.h"
#include "core/main_form.h"
#include "platform/text/gbk.h"
#include "platform/text/vb.h"

namespace qv {

namespace {

constexpr int kMaxPhrases = 255;  // a phrase's number travels in one byte

// A phrase count: the number at the start of the value, rounded; missing,
// not a number or out of range gives 0, and more than a byte can number is
// cut to 255.
int PhraseCount(const std::u16string& value) {
  const double n = TryVal(value).value_or(0);
  if (!(n > 0)) return 0;
  if (n > kMaxPhrases) return kMaxPhrases;
  return CInt(n);
}

void FillList(classIniFile& ini, const char16_t* section, ListBox& list) {
  int count = PhraseCount(ini.GetIniKey(section, u"num"));
  for (int k = 1; k <= count; ++k) {
    std::u16string key;
    for (char ch : std::to_string(k)) key += static_cast<char16_t>(ch);
    list.AddItem(ini.GetIniKey(section, key));
  }
}

// The close label: a white cross in the title bar's right end.
void CloseMark(Label& l, float left, float top) {
  l.style.font.size = 12;
  l.style.font.bold = true;
  l.SetForeColor(0xFFFFFF);
  l.SetAutoSize(true);
  l.SetCaption(u"×");
  l.Move(left, top);
}

}  // namespace

Talk::Talk(Client& c) : Window(c.desktop, u"Talk"), client(c) {
  SetCaption(u"聊天");
  SetScaleMode(vbPixels);
  Move(0, 0, 4845, 2580);
  SetPicture(Picture::FromDesign(u"chat history", 323, 173));
  Pic1.SetVisible(false);
  Pic1.SetScaleMode(vbPixels);
  Pic1.SetAutoSize(true);
  Pic1.SetPicture(Picture::FromDesign(u"chat history small", 251, 136));
  Label1.SetBackStyle(vbTransparent);
  CloseMark(Label1, 323 - 22, 3);
  Label1.on.Click = [this] { Hide(); };
  Text1.on.KeyDown = [this](int16_t& keyCode, int16_t) {
    auto& alt = client.core.g_aAltKeyState;
    if (keyCode == 18)
      alt[0] = 1;
    else if (keyCode == 67)
      alt[1] = 1;
    else
      alt = {0, 0};
    if (alt[0] == 1 && alt[1] == 1) {
      alt = {0, 0};
      Hide();
    }
  };
}

void Talk::Form_Load() {
  if (client.layout.g_dScaleX >= 1.0f) {
    Text1.Move(20, 20.5f, 280, 132);
  } else {
    SetWidth(3765);
    SetHeight(2040);
    Text1.Move(14, 18.5f, Pic1.Width() - 30, Pic1.Height() - 35);
    SetPicture(Picture{});
    SetPicture(Pic1.GetPicture());
    Label1.SetLeft(ScaleWidth() - 22);
  }
  MakeTranslucent(client, *this, false);
  PlaceBesideTable(client, *this);
}

huifu::huifu(Client& c) : Window(c.desktop, u"huifu"), client(c) {
  Move(0, 0, 4845, 2595);
  SetPicture(Picture::FromDesign(u"quick phrases", 323, 173));
  List1.style.font.name = u"宋体";
  List2.style.font.name = u"宋体";
  List2.SetToolTipText(u"双击后发送你想说的话");
  Pic1.SetVisible(false);
  Pic1.SetAutoSize(true);
  Pic1.SetPicture(Picture::FromDesign(u"quick phrases small", 251, 136));
  Label1.SetBackStyle(vbTransparent);
  CloseMark(Label1, (323 - 22) * 15, 3 * 15);
  Label1.on.Click = [this] { Hide(); };
  List1.on.Click = [this] { List1.SetToolTipText(List1.Text()); };
  List2.on.Click = [this] { List2.SetToolTipText(List2.Text()); };
  List1.on.DblClick = [this] { huifu_ListDblClick(client, 1); };
  List2.on.DblClick = [this] { huifu_ListDblClick(client, 2); };
}

void huifu::Form_Load() {
  if (client.layout.g_dScaleX >= 1.0f) {
    for (ListBox* l : {&List1, &List2}) l->Move(300, 307.5f, 4200, 2250);
  } else {
    SetHeight(2040);
    SetWidth(3765);
    for (ListBox* l : {&List1, &List2}) {
      l->Move(210, 277.5f, Pic1.Width() - 450, Pic1.Height() - 300);
      l->style.font.size = 12;
    }
    SetPicture(Picture{});
    SetPicture(Pic1.GetPicture());
    Label1.SetLeft(ScaleWidth() - 22 * 15);
  }
  MakeTranslucent(client, *this, false);
  std::u16string path = Utf8ToText(client.process.AppPath()) + u"\\chat.ini";
  if (!Is_File_Exist(path, u"chat.ini")) return;
  classIniFile ini;
  ini.INIFileName(path);
  FillList(ini, u"Phrase1", List1);
  FillList(ini, u"Phrase2", List2);
}

FrmDialect::FrmDialect(Client& c) : Window(c.desktop, u"FrmDialect"), client(c) {
  // A panel with the nine rows of a page and the two page buttons under
  // them; the names in yellow (the chosen one red) on dark plates.
  Move(0, 0, 1935, 4500);
  SetPicture(Picture::FromDesign(u"dialect chooser", 129, 300));
  Label& first = Lbl_dialect(0);
  first.style.font.size = 12;
  first.SetBackColor(0x203040);
  first.SetForeColor(0xFFFF);
  first.SetAlignment(vbCenter);
  Img_scr(0).Move(270, 4020);
  Img_scr(0).SetPicture(Picture::FromDesign(u"dialect page up", 44, 20));
  Img_scr(1).Move(1005, 4020);
  Img_scr(1).SetPicture(Picture::FromDesign(u"dialect page down", 44, 20));
  Lbl_dialect.on.Click = [this](int16_t i) { Lbl_dialect_Click(client, i); };
  Lbl_dialect.on.DblClick = [this](int16_t i) { Lbl_dialect_DblClick(client, i); };
  Lbl_dialect.on.MouseMove = [this](int16_t i, int16_t, int16_t, float, float) { Lbl_dialect_MouseMove(client, i); };
  Img_scr.on.Click = [this](int16_t i) { Img_scr_Click(client, i); };
}

frmTiShi::frmTiShi(Client& c) : Window(c.desktop, u"frmTiShi"), client(c) {
  Move(0, 0, 1725, 390);
  SetPicture(Picture::FromDesign(u"dialect hint", 115, 26));
}

void frmTiShi::Form_Load() {
  MakeTranslucent(client, *this, true);
  SetWidth(1725);
  SetHeight(390);
}

void FrmDialect::Form_MouseMove(int16_t, int16_t, float, float) { FrmDialect_MouseMove(client); }
void frmTiShi::Form_MouseMove(int16_t, int16_t, float, float) { frmTiShi_MouseMove(client); }

void FrmDialect_MouseMove(Client& c) {
  if (c.forms.frmTiShi().Visible()) c.forms.frmTiShi().Hide();
  c.sound.g_iDialectHover = -1;
}

void frmTiShi_MouseMove(Client& c) {
  c.forms.frmTiShi().Hide();
  c.sound.g_iDialectHover = -1;
}

frmSpeakBox::frmSpeakBox(Client& c) : Window(c.desktop, u"frmSpeakBox"), client(c) {
  SetCaption(u"speakbox");
  labPhrase.SetBackStyle(vbTransparent);
  picSplash.SetVisible(false);
  const int32_t sizes[5][2] = {{174, 92}, {208, 104}, {208, 104}, {198, 92}, {208, 104}};
  for (int i = 0; i < 5; ++i) {
    imgSpeakBox(i).SetVisible(false);
    imgSpeakBox(i).SetPicture(BubblePicture(sizes[i][0], sizes[i][1], i));
  }
  tmrFadeIn.onTimer = [this] { tmrFadeIn_Timer(); };
}

}  // namespace qv
