#include "core/login_task.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <optional>

#include "core/client.h"
#include "core/ini_file.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "core/scheduler.h"
#include "core/transport.h"
#include "platform/text/gbk.h"
#include "platform/text/vb.h"

namespace qv {

namespace {

std::string FsPath(const std::u16string& path) {
  std::string p = TextToUtf8(path);
  for (char& ch : p)
    if (ch == '\\') ch = '/';
  return p;
}

// What a name in the program's folder holds, looked at without following a
// symbolic link. A folder is no file: the name is free for the file as far
// as the existence test goes (creating the file there then fails).
enum class Found { kNothing, kFile, kOther };

Found Look(const std::u16string& path) {
  struct stat st{};
  if (::lstat(FsPath(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return Found::kNothing;
  return S_ISREG(st.st_mode) ? Found::kFile : Found::kOther;
}

// Opens a file of the program's folder without following a link and without
// waiting (a FIFO would block an open for ever); anything but a regular file
// is refused. -1 on failure.
int OpenAppFile(const std::u16string& path, int flags, mode_t mode = 0) {
  int fd = ::open(FsPath(path).c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::optional<std::string> ReadAppFile(const std::u16string& path) {
  int fd = OpenAppFile(path, O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      bytes.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      ::close(fd);
      if (n == 0) return bytes;
      return std::nullopt;
    }
  }
}

// Creates the file with `bytes`; a file of that name must not exist yet.
bool CreateAppFile(const std::u16string& path, const std::string& bytes) {
  int fd = OpenAppFile(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      ok = false;
    }
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(FsPath(path).c_str());
  return ok;
}

// A number read from the leading digits of a text as a 16-bit integer; none
// when it does not fit, also when it is beyond any number.
std::optional<int16_t> Number16(const std::u16string& text) {
  const std::optional<double> read = TryVal(text);
  if (!read) return std::nullopt;
  const double v = std::nearbyint(*read);
  if (!(v >= -32768 && v <= 32767)) return std::nullopt;
  return static_cast<int16_t>(v);
}

// Steps 4.1 and 4.3: the dialect from an existing per-user file.
DialectChoice ReadDialectFile(const std::u16string& path) {
  DialectChoice d;
  // A name held by something other than a regular file (a link, a FIFO) is
  // a faulty file; it is not followed or opened.
  if (Look(path) != Found::kFile) {
    d.tickerLine = kTickerDialectFileError;
    return d;
  }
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
  const double v = std::nearbyint(TryVal(entry).value_or(0));
  if (!(v >= 1 && v <= 2147483647.0)) {
    d.tickerLine = kTickerDialectFileError;
    return d;
  }
  d.dialect = static_cast<int32_t>(v);
  d.chooserEntry = static_cast<int16_t>(*n - 1);
  return d;
}

// Step 4.2: makes the per-user file from dialect.ini. Every step is checked:
// a test file that cannot be removed or made, or a copy that cannot be
// written, means the folder cannot take the player's file.
DialectChoice MakeDialectFile(Client& c, const std::u16string& userPath) {
  DialectChoice d;
  std::u16string app = Utf8ToText(c.process.AppPath());
  std::u16string test = app + u"\\test.ini";
  bool writable = true;
  if (Look(test) != Found::kNothing) writable = ::unlink(FsPath(test).c_str()) == 0;
  writable = writable && CreateAppFile(test, {});
  writable = writable && ::unlink(FsPath(test).c_str()) == 0;
  if (!writable) {
    d.tickerLine = kTickerNoWriteAccess;
    return d;
  }

  std::u16string templ = app + u"\\dialect.ini";
  std::optional<std::string> bytes;
  if (Look(templ) == Found::kFile) bytes = ReadAppFile(templ);
  // An empty template is no list of dialects: it is taken as missing.
  if (!bytes || bytes->empty()) {
    d.tickerLine = kTickerDialectFileLost;
    return d;
  }
  if (!CreateAppFile(userPath, *bytes)) {
    d.tickerLine = kTickerNoWriteAccess;
    return d;
  }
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
    if (!c.login.g_sDialectIniPath.empty() && Look(c.login.g_sDialectIniPath) == Found::kFile)
      return ReadDialectFile(c.login.g_sDialectIniPath);
    return {};
  }
  std::u16string path = DialectFilePath(c, user);
  if (path.empty()) {
    DialectChoice d;
    d.tickerLine = kTickerDialectFileError;
    return d;
  }
  if (Look(path) != Found::kNothing) {
    DialectChoice d = ReadDialectFile(path);
    if (d.tickerLine.empty()) c.login.g_sDialectIniPath = path;
    return d;
  }
  return MakeDialectFile(c, path);
}

int16_t LoginTask(Client& c) {
  PostToHall(c, HALLMSG_CONNECT);
  if (c.Winsock1.State() != Winsock::sckConnected) return -1;
  c.login.g_bSocketConnected = -1;
  PostToHall(c, HALLMSG_CONNECTED);

  // A dialect problem never stops the login.
  DialectChoice d;
  try {
    d = PickDialect(c);
  } catch (const RuntimeError&) {
    d = DialectChoice{};
    d.tickerLine = kTickerDialectFileError;
  }
  if (!d.tickerLine.empty()) {
    ListBox& ticker = c.forms.MainForm().Sysmsg(0);
    ticker.Clear();
    ticker.AddItem(d.tickerLine);
  }
  PutDialect(c.login.g_aLoginFrame, d.dialect);
  WriteFrameToSocket(c, c.login.g_aLoginFrame);
  ArmTask(c.sched, TASK_WATCHDOG);
  DisarmTask(c.sched, TASK_LOGIN);
  c.sched.g_aTaskTicks[TASK_LOGIN] = 0;
  if (c.props.Prop_GameDllState > 0 && c.props.g_oPropDll) c.props.g_oPropDll->rec_state(3, -1);
  return d.chooserEntry;
}

void PutDialect(Frame& loginFrame, int32_t dialect) { FramePutU32BE(loginFrame, 8, static_cast<uint32_t>(dialect)); }

}  // namespace qv
