// Measures the client's memory over many short hands against the stand-in
// server, with the stand-in props plug-in loaded and without it: each hand
// is a deal, the plug-in's request (message 44 answered with its frame 45),
// the chest information, the settlement (with the plug-in: its chest round
// before the sheet) and the ready of the next hand. The clock is virtual, so
// the countdowns between hands take no real time. Prints the heap the
// client holds after the warm-up hands and the growth per hand after them.
// Some growth is the design's: the hero window's row of every hand, the chat
// history's line of every plug-in message, and the stand-in server's own
// record of what it received (its frames are left out of the figure); about
// 3 kB a hand in all. Exits 1 only far beyond that (8 kB a hand), as a guard
// against a table that keeps something more of every hand.
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/client.h"
#include "core/main_form.h"
#include "table_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWarmUpHands = 100;
constexpr int kMeasuredHands = 150;

constexpr const char* kPluginScript = R"(baoinfo 1
chests 100 500 160 500 220 500 280 500 340 500 100 560 160 560 220 560 280 560 340 560
centre 512 384
seats 450 600 50 300 900 300
anchor 512 200
anim 50 4
chestsize 40 30
prizesize 20 20
seat 0 Ann 1234 - -
out msg 44 frame 45 8:0 9:8 20:7
out msg 44 sysmsg 道具消息
)";

// One hand after the table is seated, ending with the next hand's ready.
std::string Hand(bool plugin) {
  std::string s = R"(send DEAL hex8=3c010901 b15=17
  hex16=01030001020300020104000301050004
  hex32=01060005010700060108000701090108
  hex48=02090109010a000a010b000b010c000c
  hex64=010d000d010e000e010f000f020f0010
  hex80=040f0011
  hex88=0403001208030013 text117="服务费" hex268=ff010000
send PLAY seat=2 b11=4 b15=1 b17=1 b18=1 hex20=010a0020
send PROP_44
)";
  if (plugin) s += "expect PROP_REQUEST within=20000\n";
  s += R"(send PROP_CHEST_INFO
wait 300
send SETTLEMENT hex8=00000064 b15=1 b176=2 b177=4
  b184=1 b185=2 b186=4 b188=0 b189=1 b190=0 b216=0 b217=1 b218=0
  u32le192=100 u32le200=200 u32le208=100 u32le220=100 u32le228=200 u32le236=100
  b244=1 b245=1 b246=1 b251=5
expect PLAYER_STATE exact seat=1 b15=1 within=120000
)";
  return s;
}

struct Run {
  double heldKb = 0;     // after the warm-up
  double perHandB = 0;   // growth a hand after it
  bool ok = false;
};

// The heap the process holds now, without what the stand-in server keeps
// of the client's frames.
double HeapBytes(const qv::tools::TableServer& server) {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks) - static_cast<double>(server.Received().capacity() * sizeof(qv::Frame));
}

Run Soak(bool plugin, const fs::path& dir) {
  fs::create_directories(dir / "app");
  fs::create_directories(dir / "plugin/tools");
  fs::copy_file(std::string(QV_PROP_PLUGIN_DIR) + "/PropDll.so", dir / "plugin/tools/PropDll.so",
                fs::copy_options::overwrite_existing);
  std::ofstream(dir / "plugin/tools/PropDll.txt") << kPluginScript;

  std::string script = R"(ignore KEEP_ALIVE
expect LOGIN b14=1 within=10000
send LOGIN b11=30 b15=1
send PLAYER_INFO seat=1 text16="alice" text48="m1" u32le96=5000 text112="新手" text168="alice" b226=1
send PLAYER_INFO seat=1 text16="bob" text48="m2" u32le96=25000 text112="新手" text168="bob" b208=1 b226=2
send PLAYER_INFO seat=1 text16="carol" text48="w3" u32le96=70000 text112="新手" text168="carol" b226=4
send READY b15=1 text16="carol"
send PLAYER_REMOVED b11=1 text16="nobody"
expect PLAYER_STATE exact seat=1 b15=1 within=20000
)";
  for (int i = 0; i < kWarmUpHands + kMeasuredHands; ++i) script += Hand(plugin);
  script += "hold\n";

  qv::ClientOptions o;
  o.runStartup = true;
  o.workingFolder = dir.string();
  o.audio = qv::ClientOptions::AudioBackend::Mixer;  // keeps nothing of what it plays
  qv::Client c(o);
  c.process.SetAppPath((dir / "app").string());
  c.process.SetInstanceLockPath((dir / "lock").string());
  static_cast<qv::FakeWindowDirectory*>(c.windows.get())->Add(u"Dravik山庄");
  qv::tools::TableServer server(c.loop, qv::tools::ParseScript(script), nullptr);
  const int port = server.Listen();
  c.process.SetCommandLine("alice$pw$127.0.0.1$" + std::to_string(port) + "$room$0$$$$$0$$$" +
                           (plugin ? "1" : "0") + "$9$");
  c.forms.MainForm();

  // The readies the client sent: one after the seating, one a hand.
  auto readies = [&] {
    int n = 0;
    for (const qv::Frame& f : server.Received()) n += f[qv::kFrameMsgNo] == qv::MSG_PLAYER_STATE && f[15] == 1;
    return n;
  };
  Run r;
  auto handsDone = [&](int hands) {
    return c.loop.RunUntil([&] { return readies() >= 1 + hands || server.Failed(); },
                           c.loop.NowMicros() + int64_t{hands} * 600'000'000) &&
           !server.Failed();
  };
  try {
    if (!handsDone(kWarmUpHands)) {
      std::printf("  the stand-in server: %s\n", server.Failure().c_str());
      return r;
    }
    const double before = HeapBytes(server);
    if (!handsDone(kWarmUpHands + kMeasuredHands)) {
      std::printf("  the stand-in server: %s\n", server.Failure().c_str());
      return r;
    }
    const double after = HeapBytes(server);
    r.heldKb = before / 1024;
    r.perHandB = (after - before) / kMeasuredHands;
    r.ok = !plugin || c.props.Prop_GameDllState > 0;
  } catch (const qv::ProcessEnded& e) {
    std::printf("  the client ended\n");
  }
  return r;
}

}  // namespace

int main() {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  char tmpl[] = "/tmp/qv-soak-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  const fs::path dir = tmpl;
  bool ok = true;
  for (bool plugin : {false, true}) {
    const Run r = Soak(plugin, dir / (plugin ? "with" : "without"));
    std::printf("%d hands %s the props plug-in: %.0f kB held after %d, then %+.0f bytes a hand\n",
                kWarmUpHands + kMeasuredHands, plugin ? "with" : "without", r.heldKb, kWarmUpHands, r.perHandB);
    ok = ok && r.ok && r.perHandB < 8192;
  }
  fs::remove_all(dir);
  std::printf("%s\n", ok ? "within the guard (8 kB a hand)" : "FAR OVER THE GOAL");
  return ok ? 0 : 1;
}
