#include "lobby_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace qv::tools {

const char* const kLobbyUsage =
    "usage: lobby [OPTIONS] [-- [NAME=VALUE ...] [ARG ...]]\n"
    "\n"
    "Plays the lobby: registers the lobby window, starts the client with a\n"
    "fifteen-field line, prints what the table posts and sends, and ends when\n"
    "the client ends, with its exit status.\n"
    "\n"
    "Launch fields:\n"
    "  --user NAME            field 1 (player)\n"
    "  --password TEXT        field 2 (empty)\n"
    "  --server HOST          field 3 (127.0.0.1)\n"
    "  --port N               field 4 (4000)\n"
    "  --room TITLE           field 5 (Room 1)\n"
    "  --mode N               field 6: 0 direct, 5 SOCKS5 (0)\n"
    "  --proxy-host HOST      field 7 (empty)\n"
    "  --proxy-port N         field 8 (empty)\n"
    "  --proxy-user NAME      field 9 (empty)\n"
    "  --proxy-password TEXT  field 10 (empty)\n"
    "  --alt                  alternative launch: field 11 = 1 (else 0)\n"
    "  --lobby-title TITLE    field 12 (Dravik山庄); the lobby's title with --alt\n"
    "  --caption TITLE        field 13 (Quonvale); the table's caption with --alt\n"
    "  --props N              field 14 (0)\n"
    "  --plugin-arg N         field 15 (0)\n"
    "  --watch SEAT           a watching line: the seat value after field 15\n"
    "  --line TEXT            pass TEXT as the line instead\n"
    "\n"
    "Running:\n"
    "  --client PATH          the client (quonvale beside the build's tools folder)\n"
    "  --windows-folder DIR   window endpoints in DIR (the user's own folder)\n"
    "  --after MS COMMAND     run COMMAND MS milliseconds after the client started\n"
    "  --timeout SECONDS      then stop the client (SIGTERM, SIGKILL 2 s later), exit 124\n"
    "  -- NAME=VALUE ... ARG ...  environment for the client, then arguments after the line\n"
    "\n"
    "Commands, from standard input one a line or with --after:\n"
    "  connect      post HALLMSG_CONNECT (22) to the table: connect again\n"
    "  connected?   post HALLMSG_CONNECTED (771): is the table connected?\n"
    "  leave        post HALLMSG_LEAVE (1024): leave the table\n"
    "  in-game?     post HALLMSG_IN_GAME (1125): is a game running?\n"
    "  quit         close the lobby window and wait for the client to end\n"
    "\n"
    "The line reaches the client as one argument, so blanks inside fields stay.\n"
    "Exit status: the client's; 128+N when a signal N ended it; 124 after the\n"
    "time limit; 127 when the client cannot be started; 2 for bad options.\n";

namespace {

const struct {
  const char* word;
  LobbyCommand command;
} kCommands[] = {
    {"connect", LobbyCommand::Connect}, {"connected?", LobbyCommand::Connected}, {"leave", LobbyCommand::Leave},
    {"in-game?", LobbyCommand::InGame}, {"quit", LobbyCommand::Quit},
};

bool IsEnvName(const std::string& word, size_t eq) {
  if (eq == 0 || eq == std::string::npos) return false;
  if (std::isdigit(static_cast<unsigned char>(word[0]))) return false;
  for (size_t i = 0; i < eq; ++i) {
    unsigned char ch = static_cast<unsigned char>(word[i]);
    if (!std::isalnum(ch) && ch != '_') return false;
  }
  return true;
}

// A field may hold anything but the "$" that ends it.
void CheckField(const std::string& option, const std::string& value) {
  if (value.find('$') != std::string::npos)
    throw UsageError(option + ": a field cannot hold \"$\", which ends it");
}

}  // namespace

bool ParseLobbyCommand(const std::string& word, LobbyCommand* command) {
  for (const auto& c : kCommands)
    if (word == c.word) {
      *command = c.command;
      return true;
    }
  return false;
}

const char* LobbyCommandName(LobbyCommand command) {
  for (const auto& c : kCommands)
    if (c.command == command) return c.word;
  return "?";
}

LobbyOptions ParseLobbyOptions(const std::vector<std::string>& args) {
  LobbyOptions o;
  struct Field {
    const char* option;
    std::string LobbyOptions::*value;
  };
  const Field fields[] = {
      {"--user", &LobbyOptions::user},
      {"--password", &LobbyOptions::password},
      {"--server", &LobbyOptions::server},
      {"--port", &LobbyOptions::port},
      {"--room", &LobbyOptions::room},
      {"--mode", &LobbyOptions::mode},
      {"--proxy-host", &LobbyOptions::proxyHost},
      {"--proxy-port", &LobbyOptions::proxyPort},
      {"--proxy-user", &LobbyOptions::proxyUser},
      {"--proxy-password", &LobbyOptions::proxyPassword},
      {"--lobby-title", &LobbyOptions::lobbyTitle},
      {"--caption", &LobbyOptions::caption},
      {"--props", &LobbyOptions::props},
      {"--plugin-arg", &LobbyOptions::pluginArg},
  };

  size_t i = 0;
  auto value = [&](const std::string& option) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError(option + " needs a value");
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    const Field* field = nullptr;
    for (const auto& f : fields)
      if (a == f.option) field = &f;
    if (field) {
      const std::string& v = value(a);
      CheckField(a, v);
      o.*(field->value) = v;
    } else if (a == "--alt") {
      o.alt = true;
    } else if (a == "--watch") {
      const std::string& v = value(a);
      CheckField(a, v);
      if (v.empty()) throw UsageError("--watch needs the seat value");
      o.watch = true;
      o.seat = v;
    } else if (a == "--line") {
      o.rawLine = true;
      o.line = value(a);
    } else if (a == "--client") {
      o.client = value(a);
    } else if (a == "--windows-folder") {
      o.windowsFolder = value(a);
    } else if (a == "--timeout") {
      const std::string& v = value(a);
      char* end = nullptr;
      errno = 0;
      double s = std::strtod(v.c_str(), &end);
      if (v.empty() || *end != '\0' || errno != 0 || !(s > 0) || s > 1e6)
        throw UsageError("--timeout: \"" + v + "\" is not a number of seconds above 0");
      o.timeoutSeconds = s;
    } else if (a == "--after") {
      const std::string& ms = value(a);
      char* end = nullptr;
      errno = 0;
      long n = std::strtol(ms.c_str(), &end, 10);
      if (ms.empty() || *end != '\0' || errno != 0 || n < 0 || n > 1000000000)
        throw UsageError("--after: \"" + ms + "\" is not a number of milliseconds");
      const std::string& word = value(a);
      LobbyCommand c;
      if (!ParseLobbyCommand(word, &c)) throw UsageError("--after: unknown command \"" + word + "\"");
      o.after.emplace_back(static_cast<int>(n), c);
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--") {
      ++i;
      for (; i < args.size(); ++i) {
        size_t eq = args[i].find('=');
        if (!IsEnvName(args[i], eq)) break;
        o.env.emplace_back(args[i].substr(0, eq), args[i].substr(eq + 1));
      }
      for (; i < args.size(); ++i) o.clientArgs.push_back(args[i]);
    } else {
      throw UsageError("unknown option \"" + a + "\"");
    }
  }
  return o;
}

std::string BuildLaunchLine(const LobbyOptions& o) {
  if (o.rawLine) return o.line;
  const std::string* fields[] = {
      &o.user,      &o.password,      &o.server, &o.port, &o.room, &o.mode, &o.proxyHost, &o.proxyPort,
      &o.proxyUser, &o.proxyPassword, nullptr,   &o.lobbyTitle, &o.caption, &o.props, &o.pluginArg,
  };
  std::string line;
  for (const std::string* f : fields) {
    line += f ? *f : (o.alt ? "1" : "0");
    line += '$';
  }
  if (o.watch) line += o.seat;
  return line;
}

std::string LobbyTitle(const LobbyOptions& o) { return o.alt ? o.lobbyTitle : kDefaultLobbyTitle; }

std::string TableCaption(const LobbyOptions& o) { return o.alt ? o.caption : kDefaultTableCaption; }

}  // namespace qv::tools
