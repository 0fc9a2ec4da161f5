// Logging in on a direct connection: the login task of the main tick keeps
// the lobby told while the socket connects, then picks the player's dialect
// from the per-user dialect file (made from dialect.ini the first time) and
// writes the login frame straight to the socket.
#pragma once

#include <cstdint>
#include <string>

#include "core/frame.h"

namespace qv {

class Client;

inline constexpr int32_t kDefaultDialect = 10;  // Mandarin

inline constexpr char16_t kTickerDialectFileError[] = u"文件出错，方言使用普通话";
inline constexpr char16_t kTickerDialectFileLost[] = u"文件丢失，无法读取用户信息。";
inline constexpr char16_t kTickerNoWriteAccess[] = u"电脑用户没有权限建立文件保存信息！";

struct LoginState {
  Frame g_aLoginFrame{};            // built at start-up, kept for the run
  std::u16string g_sDialectIniPath; // the per-user dialect file, once read or made
  int16_t g_bSocketConnected = 0;
};

// What picking the dialect decided.
struct DialectChoice {
  int32_t dialect = kDefaultDialect;
  std::u16string tickerLine;  // for Sysmsg(0), empty for none
  int16_t chooserEntry = -1;  // the dialect chooser's label to mark, -1 for none
};

// Step 4 of the login task: reads (or makes) the per-user dialect file.
DialectChoice PickDialect(Client& c);

// The per-user dialect file of a user name, or "" when the name cannot name
// a file in the program's folder.
std::u16string DialectFilePath(Client& c, const std::u16string& userName);

// Writes the dialect number into bytes 8-11 of the login frame, big-endian.
void PutDialect(Frame& loginFrame, int32_t dialect);

}  // namespace qv

namespace qv {

// One run of the login task (slot TASK_LOGIN of the main tick). Returns the
// dialect chooser's entry of the dialect the login announced, for the
// chooser to mark; -1 when there is none or nothing was sent.
int16_t LoginTask(Client& c);

}  // namespace qv
