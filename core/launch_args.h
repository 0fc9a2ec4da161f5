// The lobby's command line: fifteen fields, each ended by "$".
//
// A watching (spectator) line carries the same fifteen fields, each ended by
// "$", followed by the seat value as a number with no "$" after it: the
// missing final "$" marks watching.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class Client;

enum ProxyKind : int16_t { PROXY_DIRECT = 0, PROXY_SOCKS5 = 5 };

// The fields as the line gives them.
struct LaunchArgs {
  std::u16string userName;        // 1
  std::u16string password;        // 2
  std::u16string serverHost;      // 3
  int32_t serverPort = 0;         // 4, 0 .. 65,535
  std::u16string roomTitle;       // 5
  int16_t proxyType = 0;          // 6
  std::u16string proxyHost;       // 7
  int32_t proxyPort = 0;          // 8, 0 .. 65,535
  std::u16string proxyUser;       // 9, at most 255 characters
  std::u16string proxyPassword;   // 10, at most 255 characters
  bool altLaunch = false;         // 11: its leading number is exactly 1
  std::u16string lobbyTitle;      // 12
  std::u16string windowCaption;   // 13
  int16_t propSwitch = 0;         // 14
  int16_t pluginArg = 0;          // 15
  bool spectator = false;         // the line does not end in "$"
  double seatValue = 0;           // watching lines: the number after field 15
};

// Which part of the line has just been cut: the watching flag (0), a field
// (1-15), the seat value of a watching line (16).
inline constexpr int kLaunchWatchingFlag = 0;
inline constexpr int kLaunchSeatValue = 16;
using LaunchPartCut = std::function<void(const LaunchArgs& soFar, int part)>;

// Cuts a line (blanks at both ends dropped) into its fields, in order; after
// each part is cut, `cut` (when given) may store it, so that the parts before
// a fault are kept. A missing field, a number field that is not a number or
// out of its range, a proxy credential over 255 characters, or a watching
// line's seat value that is not a number raise the run-time error that the
// start-up traps. An empty line is the caller's affair (see
// `LaunchLineEmpty`).
LaunchArgs ParseLaunchLine(std::u16string_view line, const LaunchPartCut& cut = {});
bool LaunchLineEmpty(std::u16string_view line);

// Where the start-up keeps the launch fields.
struct LaunchState {
  std::u16string g_sCmdUser;
  std::u16string g_sCmdPassword;
  std::u16string g_sServerHost;
  int32_t g_iServerPort = 0;
  int16_t ProxyType = 0;
  std::u16string g_sProxyHost;
  int32_t g_iProxyPort = 0;
  std::u16string g_sProxyUser;
  uint8_t g_iProxyUserLen = 0;
  std::u16string g_sProxyPassword;
  uint8_t g_iProxyPasswordLen = 0;
  int16_t g_bAltLaunch = 0;
  std::u16string g_sLaunchLobbyTitle;  // field 12, the lobby title of the alternative launch
  std::u16string g_sWindowCaption;
  int16_t Prop_swicth = 0;
  int16_t g_iPluginArg = 0;
  int16_t g_bSpectator = 0;
  std::u16string roomTitle;  // field 5, shown in the label Location
};

}  // namespace qv
