#include "core/login_task.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/ini_file.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/transport.h"
#include "platform/gbk.h"
#include "platform/vb.h"

namespace qv {

namespace {

std::string FsPath(const std::u16string& path) {
  std::string p = TextToUtf8(path);
  for (char& ch : p)
    if (ch == '\\') ch = '/';
  return p;
}

bool Exists(const std::u16string& path) {
  struct stat st{};
  return ::stat(FsPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A number read from the leading digits of a text as a 16-bit integer; none
// when it does not fit.
std::optional<int16_t> Number16(const std::u16string& text) {
  double v = std::nearbyint(Val(text));
  if (v < -32768 || v > 32767) return std::nullopt;
  return static_cast<int16_t>(v);
}

// Steps 4.1 and 4.3: the dialect from an existing per-user file.
DialectChoice ReadDialectFile(const std::u16string& path) {
  DialectChoice d;
  classIniFile ini;
  ini.INIFileName(path);
  auto n = Number16(ini.GetIniKey(u"default", u"num"));
  auto count = Number16(ini.GetIniKey(u"dialect2", u"num"));
  // A chosen entry outside the list, or an entry that is no positive
  // number, is a faulty file: Mandarin, and the player is told.
  if (!n || !count || *n > *count || *n < 1) {
    d.tickerLine = kTickerDialectFileError;
    return d;
  }
  std::u16string key;
  for (char ch : std::to_string(*n)) key += static_cast<char16_t>(ch);
  std::u16string entry = ini.GetIniKey(u"dialect2", key);
  double v = std::nearbyint(Val(entry));
  if (v < 1 || v > 2147483647.0) {
    d.tickerLine = kTickerDialectFileError;
    return d;
  }
  d.dialect = static_cast<int32_t>(v);
  d.chooserEntry = static_cast<int16_t>(*n - 1);
  return d;
}

// Step 4.2: makes the per-user file from dialect.ini.
DialectChoice MakeDialectFile(Client& c, const std::u16string& userPath) {
  DialectChoice d;
  std::u16string app = Utf8ToText(c.process.AppPath());
  std::u16string test = app + u"\\test.ini";
  if (Exists(test)) ::unlink(FsPath(test).c_str());
  int fd = ::open(FsPath(test).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
  if (!Exists(test)) {
    d.tickerLine = kTickerNoWriteAccess;
    return d;
  }
  ::unlink(FsPath(test).c_str());

  std::u16string templ = app + u"\\dialect.ini";
  std::string bytes;
  bool haveTemplate = false;
  if (Exists(templ)) {
    std::ifstream in(FsPath(templ), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    haveTemplate = in.good() || in.eof();
  }
  // An empty template is no list of dialects: it is taken as missing.
  if (!haveTemplate || bytes.empty()) {
    d.tickerLine = kTickerDialectFileLost;
    return d;
  }
  std::ofstream out(FsPath(userPath), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  c.login.g_sDialectIniPath = userPath;
  return d;
}

}  // namespace

std::u16string DialectFilePath(Client& c, const std::u16string& userName) {
  // The name comes from outside: it must stay a plain file name in the
  // program's folder.
  if (userName.find_first_of(u"/\\") != std::u16string::npos || userName.find(u'\0') != std::u16string::npos ||
      userName == u"." || userName == u"..")
    return {};
  return Utf8ToText(c.process.AppPath()) + u"\\" + userName + u"_dialect.ini";
}

DialectChoice PickDialect(Client& c) {
  const std::u16string& user = c.game.custom[0].name;
  if (user.empty()) {
    if (!c.login.g_sDialectIniPath.empty() && Exists(c.login.g_sDialectIniPath))
      return ReadDialectFile(c.login.g_sDialectIniPath);
    return {};
  }
  std::u16string path = DialectFilePath(c, user);
  if (path.empty()) {
    DialectChoice d;
    d.tickerLine = kTickerDialectFileError;
    return d;
  }
  if (Exists(path)) {
    DialectChoice d = ReadDialectFile(path);
    if (d.tickerLine.empty()) c.login.g_sDialectIniPath = path;
    return d;
  }
  return MakeDialectFile(c, path);
}

void LoginTask(Client& c) {
  PostToHall(c, HALLMSG_CONNECT);
  if (c.Winsock1.State() != Winsock::sckConnected) return;
  c.login.g_bSocketConnected = -1;
  PostToHall(c, HALLMSG_CONNECTED);

  DialectChoice d = PickDialect(c);
  if (!d.tickerLine.empty()) {
    ListBox& ticker = c.forms.MainForm().Sysmsg(0);
    ticker.Clear();
    ticker.AddItem(d.tickerLine);
  }
  if (d.chooserEntry >= 0) {
    // Marks the current dialect in the chooser (loaded hidden if need be);
    // the chooser makes one label per entry of the list when it loads.
    auto& labels = c.forms.FrmDialect().Lbl_dialect;
    if (labels.Exists(d.chooserEntry)) labels(d.chooserEntry).SetForeColor(255);
  }

  PutDialect(c.login.g_aLoginFrame, d.dialect);
  WriteFrameToSocket(c, c.login.g_aLoginFrame);
  ArmTask(c.sched, TASK_WATCHDOG);
  DisarmTask(c.sched, TASK_LOGIN);
  c.sched.g_aTaskTicks[TASK_LOGIN] = 0;
  if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->rec_state(3, -1);
}

void PutDialect(Frame& loginFrame, int32_t dialect) { FramePutU32BE(loginFrame, 8, static_cast<uint32_t>(dialect)); }

}  // namespace qv
