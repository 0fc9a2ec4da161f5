// The dialect chooser: the list from dialect.ini, its two pages, the hint
// window and the announced and stored choice.
#include <sys/stat.h>

#include <optional>

#include "chat/chat.h"
#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/ini_file.h"
#include "core/main_form.h"
#include "core/transport.h"
#include "platform/text/gbk.h"
#include "platform/text/profile.h"
#include "platform/text/vb.h"

namespace qv {

namespace {

constexpr Colour kYellow = 0xFFFF;
constexpr Colour kRed = 255;
constexpr int kPerPage = 9;
constexpr int kMaxDialects = 18;

std::u16string Digits(int v) {
  std::u16string out;
  for (char ch : std::to_string(v)) out += static_cast<char16_t>(ch);
  return out;
}

// Val of a key as a whole number; a value past 16 bits or no number is 0.
int ValueOf(classIniFile& ini, const char16_t* section, const char16_t* key) {
  const double v = TryVal(ini.GetIniKey(section, key)).value_or(0);
  return v >= -32768 && v <= 32767 ? CInt(v) : 0;
}

bool IsFile(const std::u16string& path) {
  struct stat st {};
  return ::stat(ToLinuxPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A voice-pack id: digits only, 0 to 2^31 - 1.
std::optional<uint32_t> DialectId(const std::u16string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char16_t ch : text) {
    if (ch < u'0' || ch > u'9') return std::nullopt;
    v = v * 10 + (ch - u'0');
  }
  if (v > 0x7FFFFFFF) return std::nullopt;
  return static_cast<uint32_t>(v);
}

void ShowLabels(FrmDialect& f, int from, int to, bool visible) {
  for (int i = from; i <= to; ++i)
    if (f.Lbl_dialect.Exists(i)) f.Lbl_dialect(i).SetVisible(visible);
}

// Shows the page that holds dialect d of n. False when no page fits and,
// for a choice on page 2 of a one-page list, the ids are not to be read.
bool ShowPageOf(Client& c, FrmDialect& f, int n, int d) {
  ChatState& s = c.chat;
  if (d <= kPerPage) {
    if (n <= kPerPage) {
      ShowLabels(f, 0, n - 1, true);
      s.g_iDialectFirst = 0;
      s.g_iDialectLast = static_cast<int16_t>(n - 1);
    } else if (n <= kMaxDialects) {
      ShowLabels(f, 0, kPerPage - 1, true);
      s.g_iDialectFirst = 0;
      s.g_iDialectLast = kPerPage - 1;
    }
  } else if (d <= kMaxDialects) {
    if (n <= kPerPage) return false;
    if (n <= kMaxDialects) {
      ShowLabels(f, kPerPage, n - 1, true);
      s.g_iDialectFirst = kPerPage;
      s.g_iDialectLast = static_cast<int16_t>(n - 1);
    }
  }
  return true;
}

}  // namespace

void FrmDialect::Form_Load() {
  Client& c = client;
  MakeTranslucent(c, *this, true);
  std::u16string path = Utf8ToText(c.process.AppPath()) + u"\\dialect.ini";
  if (!Is_File_Exist(path, u"dialect.ini")) return;
  classIniFile ini;
  ini.INIFileName(path);
  const int n = ValueOf(ini, u"dialect1", u"num");
  const int d = ValueOf(ini, u"default", u"num");
  // A count the chooser cannot show builds no list: the design label stays.
  if (n < 1 || n > kMaxDialects) return;
  ChatState& s = c.chat;
  s.g_iDialectCount = static_cast<int16_t>(n);
  s.g_aDialectNames.assign(n, u"");
  s.g_aDialectIds.assign(n, u"");
  for (int i = 1; i <= n - 1; ++i) {
    Label& l = Lbl_dialect.Load(i);
    l.SetLeft(Lbl_dialect(0).Left());
    if (i > 8)
      l.SetTop(Lbl_dialect(i % kPerPage).Top());
    else
      l.SetTop(Lbl_dialect(0).Height() + Lbl_dialect(i - 1).Top() + c.layout.g_dScaleY * 5.5f);
    Lbl_dialect(i - 1).SetVisible(false);
  }
  for (int k = 1; k <= n; ++k) {
    std::u16string name = ini.GetIniKey(u"dialect1", Digits(k));
    s.g_aDialectNames[k - 1] = name;
    Lbl_dialect(k - 1).SetCaption(name);
    Lbl_dialect(k - 1).SetForeColor(kYellow);
  }
  if (d >= 1 && d <= n) Lbl_dialect(d - 1).SetForeColor(kRed);
  if (!ShowPageOf(c, *this, n, d)) return;
  const int m = std::min(ValueOf(ini, u"dialect2", u"num"), n);
  for (int j = 1; j <= m; ++j) s.g_aDialectIds[j - 1] = ini.GetIniKey(u"dialect2", Digits(j));
}

void Lbl_dialect_Click(Client& c, int16_t index) {
  FrmDialect& f = c.forms.FrmDialect();
  for (int16_t i : f.Lbl_dialect.Indexes()) f.Lbl_dialect(i).SetForeColor(i == index ? kRed : kYellow);
  // The hint keeps following the mouse: it takes the focus the click gave
  // the chooser.
  if (Window* hint = c.forms.Loaded(u"frmTiShi"); hint && hint->Visible() && hint->Enabled()) hint->SetFocus();
}

void Lbl_dialect_DblClick(Client& c, int16_t index) {
  FrmDialect& f = c.forms.FrmDialect();
  ChatState& s = c.chat;
  std::optional<uint32_t> id;
  if (index >= 0 && static_cast<size_t>(index) < s.g_aDialectIds.size()) id = DialectId(s.g_aDialectIds[index]);
  if (id) {
    Frame frame = DialectNoticeFrame(c, *id);
    SendFrame(c, frame);
    // Only the player's own copy takes the choice, and only when it exists.
    const std::u16string& own = c.login.g_sDialectIniPath;
    if (!own.empty() && IsFile(own)) {
      classIniFile ini;
      ini.INIFileName(own);
      ini.RefuseLinks();
      ini.WriteIniKey(u"default", u"num", Digits(index + 1));
    }
  }
  f.Hide();
  if (Window* hint = c.forms.Loaded(u"frmTiShi"); hint && hint->Visible()) hint->Hide();
}

void Img_scr_Click(Client& c, int16_t index) {
  ChatState& s = c.chat;
  const int n = s.g_iDialectCount;
  if (n < 10) return;
  FrmDialect& f = c.forms.FrmDialect();
  if (index == 1) {
    if (s.g_iDialectLast == n - 1) return;
    ShowLabels(f, s.g_iDialectFirst, s.g_iDialectLast, false);
    const int last = s.g_iDialectLast;
    s.g_iDialectFirst = static_cast<int16_t>(last + 1);
    for (int i = last + 1; i <= last + kPerPage && i <= n - 1; ++i) {
      ShowLabels(f, i, i, true);
      s.g_iDialectLast = static_cast<int16_t>(i);
    }
  } else if (index == 0) {
    if (s.g_iDialectFirst == 0) return;
    ShowLabels(f, s.g_iDialectFirst, s.g_iDialectLast, false);
    ShowLabels(f, std::max(0, s.g_iDialectFirst - kPerPage), s.g_iDialectFirst - 1, true);
    s.g_iDialectFirst = static_cast<int16_t>(s.g_iDialectFirst - kPerPage);
    s.g_iDialectLast = static_cast<int16_t>(s.g_iDialectFirst + kPerPage - 1);
  }
}

void Lbl_dialect_MouseMove(Client& c, int16_t index) {
  if (index == c.sound.g_iDialectHover) return;
  FrmDialect& f = c.forms.FrmDialect();
  frmTiShi& hint = c.forms.frmTiShi();
  c.desktop.SetWindowPos(hint.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  if (hint.Visible()) hint.Hide();
  hint.SetLeft(f.Left() + c.layout.g_dScaleX * 1700);
  hint.SetTop(f.Top() + c.layout.g_dScaleY * 350 + static_cast<float>(index % kPerPage) * 450 * c.layout.g_dScaleY);
  hint.Show();
  c.sound.g_iDialectHover = index;
}

void MarkChosenDialect(Client& c, int16_t entry) {
  auto& labels = c.forms.FrmDialect().Lbl_dialect;
  if (labels.Exists(entry)) labels(entry).SetForeColor(255);
}

}  // namespace qv
