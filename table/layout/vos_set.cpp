#include "table/layout/vos_set.h"

#include <sys/stat.h>

#include <cmath>
#include <optional>

#include "chat/chat.h"
#include "chat/chat_forms.h"
#include "chat/sound.h"
#include "core/client.h"
#include "core/ini_file.h"
#include "core/main_form.h"
#include "table/layout/dialog_faces.h"
#include "platform/text/gbk.h"
#include "platform/text/profile.h"
#include "platform/text/vb.h"

namespace qv {

namespace {

// g_aDialogButtonPicIds entries.
constexpr int kPicOk = 0;
constexpr int kPicCancel = 2;
constexpr int kPicSwitchOff = 4;    // 关闭: offered while the switch is on
constexpr int kPicSwitchOn = 5;     // 开启: offered while it is off
constexpr int kPicBlueTable = 6;    // 蓝底: offered while the table is green
constexpr int kPicGreenTable = 7;   // 绿底: offered while it is blue
constexpr int32_t kDialectButton = 877;

constexpr Colour kYellow = 0x00FFFF;
constexpr Colour kRed = 0x0000FF;
constexpr int kPerPage = 9;
constexpr int kMaxDialects = 18;

// CInt as a step that may fail: nothing when the value has no 16-bit whole
// number (the step is then passed over).
std::optional<int16_t> WholeNumber(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double r = std::nearbyint(v);  // halves to even
  if (r < -32768 || r > 32767) return std::nullopt;
  return static_cast<int16_t>(r);
}

// The number of an INI key as a step that may fail: nothing when Val itself
// fails (a number too large for a double, such as 1e999) or when the value
// has no 16-bit whole number.
std::optional<int16_t> KeyNumber(classIniFile& ini, const char16_t* section, const char16_t* key) {
  const std::optional<double> v = TryVal(ini.GetIniKey(section, key));
  if (!v) return std::nullopt;
  return WholeNumber(*v);
}

bool IsFile(const std::u16string& path) {
  struct stat st {};
  return ::stat(ToLinuxPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void SetPictureEntry(Client& c, Image& button, int entry) {
  LoadResourcePicture(c, c.layout.g_aDialogButtonPicIds[entry], u"GIF", button);
}

}  // namespace

VosSet::VosSet(Client& c) : Window(c.desktop, u"VosSet"), client(c) {
  SetCaption(u"音效设置");
  SetScaleMode(vbPixels);
  Move(0, 0, 207 * 15, 315 * 15);
  SetPicture(Picture::FromDesign(u"settings", 207, 315));
  Command1.on.Click = [this](int16_t i) { Command1_Click(i); };
  Command2.on.Click = [this](int16_t i) { Command2_Click(i); };
}

void VosSet::Form_Load() {
  Client& c = client;
  MakeTranslucent(c, *this, false);
  const int okPictures[] = {kPicOk, kPicCancel};
  for (int16_t i = 0; i < 2; ++i) {
    Command1(i).SetWidth(65);
    Command1(i).SetHeight(30);
    SetPictureEntry(c, Command1(i), okPictures[i]);
  }
  Command1(0).SetTop(280);
  Command1(0).SetLeft(34);
  Command1(1).SetTop(Command1(0).Top());
  Command1(1).SetLeft(Command1(0).Left() + 1.4f * Command1(0).Width());
  for (int16_t i = 1; i < kSettingsRows; ++i) Command2.Load(i).SetVisible(true);
  for (int16_t i = 0; i < kSettingsRows; ++i) {
    g_aRowChanged[i] = 0;
    Image& row = Command2(i);
    row.SetWidth(65);
    row.SetHeight(30);
    row.SetTop(static_cast<float>(dialog_face::SettingsRowTop(i)));
    row.SetLeft(136);
    switch (i) {
      case SETTINGS_ROW_DIALECT:
        LoadResourcePicture(c, kDialectButton, u"GIF", row);
        break;
      case SETTINGS_ROW_MUSIC:
      case SETTINGS_ROW_SOUND:
        SetPictureEntry(c, row, kPicSwitchOff);
        break;
      case SETTINGS_ROW_TABLE_COLOUR:
        SetPictureEntry(c, row, c.layout.g_bAltTableColour == 0 ? kPicBlueTable : kPicGreenTable);
        break;
      default:
        break;
    }
  }
  SetPictureEntry(c, Command2(SETTINGS_ROW_VIDEO), c.core.g_bVideoOn == 0 ? kPicSwitchOn : kPicSwitchOff);
}

// Row 0: the dialect chooser over the table, its labels coloured and paged
// from the per-user dialect file. Each step that would fail (a label the
// chooser does not have, a number past 16 bits) is passed over.
void VosSet::ToggleDialectChooser() {
  Client& c = client;
  FrmDialect& chooser = c.forms.FrmDialect();
  if (chooser.Visible()) {
    chooser.Hide();
    return;
  }
  c.desktop.SetWindowPos(chooser.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  MainForm& t = c.forms.MainForm();
  const float sx = c.layout.g_dScaleX;
  const bool full = sx == 1.0f;
  chooser.SetTop(static_cast<float>(t.Height() * (full ? 0.298 : 0.14)));
  if (std::optional<int16_t> doubled = WholeNumber(t.Width() * 2.0))
    chooser.SetLeft(t.Pic1.Left() + static_cast<float>(*doubled / 3) + t.Left() + (full ? 1750 : 780) * sx);

  const std::u16string& own = c.login.g_sDialectIniPath;
  if (!own.empty() && IsFile(own)) {
    classIniFile ini;
    ini.INIFileName(own);
    int16_t count = 0, def = 0;
    if (auto v = KeyNumber(ini, u"dialect1", u"num")) count = *v;
    if (auto v = KeyNumber(ini, u"default", u"num")) def = *v;
    c.chat.g_iDialectCount = count;
    ControlArray<Label>& labels = chooser.Lbl_dialect;
    for (int i = 1; i <= count; ++i) {
      if (!labels.Exists(i - 1)) continue;
      labels(i - 1).SetVisible(false);
      labels(i - 1).SetForeColor(kYellow);
    }
    if (labels.Exists(def - 1)) labels(def - 1).SetForeColor(kRed);
    auto show = [&labels](int from, int to) {
      for (int i = from; i <= to; ++i)
        if (labels.Exists(i)) labels(i).SetVisible(true);
    };
    ChatState& s = c.chat;
    if (def <= kPerPage) {
      if (count <= kPerPage) {
        show(0, count - 1);
        s.g_iDialectFirst = 0;
        if (count - 1 >= -32768) s.g_iDialectLast = static_cast<int16_t>(count - 1);
      } else if (count <= kMaxDialects) {
        show(0, kPerPage - 1);
        s.g_iDialectFirst = 0;
        s.g_iDialectLast = kPerPage - 1;
      }
    } else if (def <= kMaxDialects) {
      // A choice on the second page of a list of one page: the chooser
      // stays hidden.
      if (count <= kPerPage) return;
      if (count <= kMaxDialects) {
        show(kPerPage, count - 1);
        s.g_iDialectFirst = kPerPage;
        s.g_iDialectLast = static_cast<int16_t>(count - 1);
      }
    }
  }
  chooser.Show();
}

void VosSet::ApplyMusic() {
  Client& c = client;
  if (c.sound.g_bMusicOn) {
    PlaySoundFile(c, c.sound.g_aSoundFiles[1], true, 0);
    SetSoundVolume(c, 3000);
    SetPictureEntry(c, Command2(SETTINGS_ROW_MUSIC), kPicSwitchOff);
  } else {
    StopSound(c);
    SetPictureEntry(c, Command2(SETTINGS_ROW_MUSIC), kPicSwitchOn);
  }
}

void VosSet::ShowSoundSwitch() {
  Client& c = client;
  SetPictureEntry(c, Command2(SETTINGS_ROW_SOUND), c.sound.g_bSoundOn ? kPicSwitchOff : kPicSwitchOn);
  if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->rec_state(1, c.sound.g_bSoundOn);
}

void VosSet::Command2_Click(int16_t index) {
  Client& c = client;
  if (index < 0 || index >= kSettingsRows) return;
  const bool sixteenBit = c.core.g_iColourDepth == 16;
  if (!(index == SETTINGS_ROW_TABLE_COLOUR && sixteenBit)) g_aRowChanged[index] = static_cast<int16_t>(~g_aRowChanged[index]);
  switch (index) {
    case SETTINGS_ROW_DIALECT:
      ToggleDialectChooser();
      break;
    case SETTINGS_ROW_MUSIC:
      c.forms.FrmDialect().Hide();
      c.sound.g_bMusicOn = c.sound.g_bMusicOn == -1 ? 0 : -1;
      ApplyMusic();
      break;
    case SETTINGS_ROW_SOUND:
      c.forms.FrmDialect().Hide();
      c.sound.g_bSoundOn = c.sound.g_bSoundOn == -1 ? 0 : -1;
      ShowSoundSwitch();
      break;
    case SETTINGS_ROW_TABLE_COLOUR: {
      if (sixteenBit) break;
      c.forms.FrmDialect().Hide();
      if (c.layout.g_dScaleX == 1.0f) c.forms.MainForm().imgLocation.SetTop(654 * c.layout.g_dScaleY);
      int16_t& alt = c.layout.g_bAltTableColour;
      alt = alt != 0 ? 0 : -1;
      ApplyTableColour(c);
      break;
    }
    default:
      // The video row changes nothing.
      break;
  }
}

void VosSet::Command1_Click(int16_t index) {
  Client& c = client;
  Hide();
  c.forms.FrmDialect().Hide();
  if (index == 1) {
    if (g_aRowChanged[SETTINGS_ROW_MUSIC]) {
      c.sound.g_bMusicOn = static_cast<int16_t>(~c.sound.g_bMusicOn);
      ApplyMusic();
    }
    if (g_aRowChanged[SETTINGS_ROW_SOUND]) {
      c.sound.g_bSoundOn = static_cast<int16_t>(~c.sound.g_bSoundOn);
      ShowSoundSwitch();
    }
    if (g_aRowChanged[SETTINGS_ROW_TABLE_COLOUR]) {
      c.layout.g_bAltTableColour = static_cast<int16_t>(~c.layout.g_bAltTableColour);
      ApplyTableColour(c);
    }
  }
  for (int i = SETTINGS_ROW_DIALECT; i <= SETTINGS_ROW_TABLE_COLOUR; ++i) g_aRowChanged[i] = 0;
}

}  // namespace qv
