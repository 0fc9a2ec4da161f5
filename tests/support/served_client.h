// The client started from a lobby line in this process, with a folder of its
// own and the lobby's window present, against the stand-in game server on
// the same loop over loopback TCP. The options choose the clock, the server's
// script, whether the client starts at once and whether the server's log is
// kept. Only test programs linked with the stand-in server use it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "core/client.h"
#include "core/main_form.h"
#include "game/clear_table.h"
#include "game/seats.h"
#include "platform/loop/errors.h"
#include "support/temp_dir.h"
#include "table_server.h"

namespace qv::test {

// The fields of the lobby's line that runs vary; the rest is the plain line
// of a player in a room, straight to the server.
struct LobbyLine {
  std::string user = "alice";
  int proxyPort = 0;  // a SOCKS5 proxy on 127.0.0.1; 0: no proxy
  std::string proxyUser{}, proxyPassword{};
  int propSwitch = 0, pluginArg = 0;
};

struct ServedOptions {
  // The virtual clock, whose pumps with nothing ready wait `realPollMicros`
  // of real time for the loopback peers before they move it; or the real
  // clock.
  bool realClock = false;
  int64_t realPollMicros = 0;
  tools::Script script{};
  // Whether the client starts at once from the plain line, or when the test
  // calls Launch, after it has set up what the start-up finds.
  bool launchNow = true;
  // Whether the server prints what passes both ways to `log`.
  bool log = true;
  // The screen the windows are laid out for (a display backend's).
  ScreenInfo screen{};
  // Whether the props plug-in is looked for under the run's folder.
  bool pluginsInFolder = false;
  // The camera the video component captures from (ClientOptions::camera).
  std::string camera = ClientOptions{}.camera;
};

struct ServedClient {
  explicit ServedClient(ServedOptions o) {
    ::mkdir((tmp / "app").c_str(), 0755);
    ClientOptions co;
    co.virtualClock = !o.realClock;
    co.runStartup = true;
    co.screen = o.screen;
    if (o.pluginsInFolder) co.workingFolder = tmp.path();
    co.camera = o.camera;
    c = std::make_unique<Client>(co);
    if (o.realPollMicros) c->loop.SetRealPollMicros(o.realPollMicros);
    c->process.SetAppPath(tmp / "app");
    c->process.SetInstanceLockPath(tmp / "lock");
    dir = static_cast<FakeWindowDirectory*>(c->windows.get());
    lobby = dir->Add(u"Dravik山庄");
    server = std::make_unique<tools::TableServer>(c->loop, std::move(o.script), o.log ? &log : nullptr);
    port = server->Listen();
    if (o.launchNow) Launch();
  }

  // Starts the client: the lobby's line to `port`, and the table window
  // loaded, which runs the start-up.
  void Launch(const LobbyLine& line = {}) {
    const std::string proxy = line.proxyPort ? "5$127.0.0.1$" + std::to_string(line.proxyPort) : "0$$";
    c->process.SetCommandLine(line.user + "$pw$127.0.0.1$" + std::to_string(port) + "$room$" + proxy + "$" +
                              line.proxyUser + "$" + line.proxyPassword + "$0$$$" + std::to_string(line.propSwitch) +
                              "$" + std::to_string(line.pluginArg) + "$");
    c->forms.MainForm();
  }

  // Runs until `done`, a failed script or `seconds` of the clock; true when
  // `done` came with the script unbroken.
  bool RunUntil(const std::function<bool()>& done, int seconds = 60) {
    return c->loop.RunUntil([&] { return done() || server->Failed(); },
                            c->loop.NowMicros() + int64_t{seconds} * 1'000'000) &&
           !server->Failed();
  }
  // How many frames of message `msg` the server got.
  size_t Count(uint8_t msg) const {
    size_t n = 0;
    for (const Frame& f : server->Received()) n += f[kFrameMsgNo] == msg;
    return n;
  }

  // A hand played against the script. What message 20, the login reply and
  // the ready button would have done: the own seat, the countdowns, the
  // table cleared for the hand.
  void BeginHand() {
    c->game.custom[0].seatFlag = 2;
    c->sched.g_bCountdownsOn = -1;
    ClearTable(*c);
    InitHandState(c->game);
    c->game.g_bTableCleared = -1;
  }
  bool MyTurn() const { return c->interaction.g_bMyTurn == -1 && c->interaction.g_bAwaitingPlay == -1; }
  Image& OwnCard(CardCode code) {
    const SeatRecord& own = c->game.custom[0];
    for (int i = 0; i < own.cardCount; ++i)
      if (own.cards[i].code == code) return c->forms.MainForm().cardImage0(own.cards[i].slot);
    Raise(kErrSubscript, "no such card in the hand");
  }
  void RaiseCards(std::initializer_list<CardCode> codes) {
    for (CardCode code : codes) OwnCard(code).SetTop(c->game.g_iCardTop - 24);
  }

  TempDir tmp;
  std::ostringstream log;
  std::unique_ptr<Client> c;
  std::unique_ptr<tools::TableServer> server;
  FakeWindowDirectory* dir = nullptr;
  HWND lobby = 0;
  int port = 0;  // the port the line names: the server's
};

}  // namespace qv::test
