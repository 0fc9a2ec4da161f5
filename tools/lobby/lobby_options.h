// The stand-in lobby's options, and the client's command line built from
// them.
//
// The line is fifteen fields, each ended by "$":
//   user $ password $ server $ port $ room $ mode $ proxy host $ proxy port $
//   proxy user $ proxy password $ alternative launch $ lobby title $
//   table caption $ props switch $ plug-in number $
// A watching line carries the same fifteen fields and then the seat value,
// with no "$" after it. Texts are UTF-8, as on the client's command line.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qv::tools {

// The lobby title and the table caption without the alternative launch.
inline constexpr const char* kDefaultLobbyTitle = "Dravik山庄";
inline constexpr const char* kDefaultTableCaption = "Quonvale";

// What the lobby can ask the table for, or do itself.
enum class LobbyCommand { Connect, Connected, Leave, InGame, Quit };

// "connect", "connected?", "leave", "in-game?", "quit"; false for others.
bool ParseLobbyCommand(const std::string& word, LobbyCommand* command);
const char* LobbyCommandName(LobbyCommand command);

struct LobbyOptions {
  // The launch fields, as text: numbers are passed on as given.
  std::string user = "player";
  std::string password;
  std::string server = "127.0.0.1";
  std::string port = "4000";
  std::string room = "Room 1";
  std::string mode = "0";  // 0 direct, 5 through a SOCKS5 proxy
  std::string proxyHost;   // the proxy fields stay empty for a direct connection
  std::string proxyPort;
  std::string proxyUser;
  std::string proxyPassword;
  bool alt = false;  // alternative launch: field 11 = 1, titles from fields 12 and 13
  std::string lobbyTitle = kDefaultLobbyTitle;
  std::string caption = kDefaultTableCaption;
  std::string props = "0";
  std::string pluginArg = "0";
  bool watch = false;  // a watching line, ending in the seat value
  std::string seat;
  bool rawLine = false;  // `line` is passed as it is
  std::string line;

  std::string client;         // empty: quonvale beside the lobby's build folder
  std::string windowsFolder;  // empty: the user's own window folder
  double timeoutSeconds = 0;  // 0: no time limit
  std::vector<std::pair<int, LobbyCommand>> after;     // milliseconds after the start, command
  std::vector<std::pair<std::string, std::string>> env;  // extra environment of the client
  std::vector<std::string> clientArgs;                   // arguments after the line
  bool help = false;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the lobby's arguments (without the program name). After "--",
// NAME=VALUE words are environment for the client and the words from the
// first other one on are further arguments. Throws UsageError.
LobbyOptions ParseLobbyOptions(const std::vector<std::string>& args);

// The client's command line.
std::string BuildLaunchLine(const LobbyOptions& o);

// The title the lobby window registers under, and the caption it finds the
// table window by: the given ones with the alternative launch, otherwise the
// usual ones.
std::string LobbyTitle(const LobbyOptions& o);
std::string TableCaption(const LobbyOptions& o);

extern const char* const kLobbyUsage;

}  // namespace qv::tools
