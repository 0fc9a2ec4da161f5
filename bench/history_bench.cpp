// The score history file "info.dravik" at the sizes a long life at the
// tables gives it: 100 sections, 10,000 (about 22 MB) and 100,000 (about
// 220 MB). A full sheet (six lists, the three sheets of 15 lines) is saved
// as a new section and over an existing one (the hand numbers start again
// at 1 every session, so from the second session on every save overwrites
// one of the first sections): with amounts of another length (the text
// fits the section's bytes and its room), and with twice the lines (the
// text has grown past them and moves to the end); and a section is loaded
// back; all of it on the window's thread after a hand.
// The first save of a client's run finds the file's headers (nothing of the
// file is known yet), so it is timed apart, each time in a new process of
// its own: a new hand, a hand in the middle of the file written over, and a
// hand loaded. Once more with the file's pages dropped from the system's
// cache first (a file not read since the machine started): shown, not held
// to a goal, as it is the disk's speed.
// Goals (issue 40): every save, new or overwritten, first or later, under
// 5 ms at 10,000 sections and under 50 ms at 100,000 (5 ms at 100 too).
// Prints the figures (medians of 21 saves, or of 5 processes for the first
// ones, wall and CPU, and the slowest) and exits 1 only far beyond a goal
// (ten times it).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "core/client.h"
#include "game/history.h"
#include "game/panel_forms.h"
#include "game/settlement.h"
#include "platform/text/gbk.h"
#include "table/layout/picture_tables.h"

namespace {

namespace fs = std::filesystem;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Saves {
  double wallMs, cpuMs, slowestMs;
};

Saves Summary(const std::vector<double>& wall, const std::vector<double>& cpu) {
  return {Median(wall), Median(cpu), *std::max_element(wall.begin(), wall.end())};
}

// What a new process does first with the file.
enum class First { kNewHand, kOverAHand, kLoad };
constexpr First kFirsts[] = {First::kNewHand, First::kOverAHand, First::kLoad};
constexpr const char* kFirstNames[] = {"save a new hand", "save over a hand", "load a hand"};

struct Figures {
  Saves first[3];      // in a new process each, the file in the system's cache
  Saves firstCold[3];  // the same with the file's pages dropped first
  Saves added, overwritten, moved;
  double loadMs;
};

// The amounts of the sheet: `digits` long, so an overwrite changes the
// section's length; `lines` in each of the three sheets.
void FillSheets(qv::Score& s, int digits, int lines = 15) {
  const std::u16string amount = qv::AmountText(std::stod(std::string(static_cast<size_t>(digits), '7')));
  for (int j : {0, 1, 2}) {
    s.State(j).Clear();
    s.State(j + 4).Clear();
    for (int k = 0; k < lines; ++k) s.State(j).AddItem(k % 3 ? u"     抢：  ×2" : u"房间底金：" + amount + u"金币");
    s.State(j + 4).AddItem(u"  最终分：-" + amount + u"金币");
  }
}

// A client whose program folder is `folder`, with the sheet's players and
// a sheet of amounts `digits` long.
void SetUp(qv::Client& c, const std::string& folder, int digits) {
  c.process.SetAppPath(folder);
  qv::FillPictureTables(c);
  c.dispatch.g_aSheetPlayers[0] = {u"甲乙丙", u"player two", u"第三位"};
  c.dispatch.g_aSheetPlayers[1] = {u"3", u"7", u"11"};
  FillSheets(c.forms.Score(), digits);
}

template <typename Save>
Saves Time(Save save) {
  std::vector<double> wall, cpu;
  for (int k = 1; k <= 21; ++k) {
    const double w0 = qv::bench::WallSeconds(), c0 = qv::bench::CpuSeconds();
    save(k);
    wall.push_back((qv::bench::WallSeconds() - w0) * 1e3);
    cpu.push_back((qv::bench::CpuSeconds() - c0) * 1e3);
  }
  return Summary(wall, cpu);
}

// A new process's first step with the file (the bench run again with
// "--first"): hand `n` saved (with amounts of five digits, so a hand the
// file has changes) or loaded; prints its wall and CPU milliseconds.
int FirstStep(const std::string& folder, First what, int n) {
  qv::Client c;
  SetUp(c, folder, 5);
  // A client at its first settlement has turned many texts to and from
  // GBK already (names, chat, the server's frames): the converters are open.
  if (qv::GbkToText(qv::TextToGbk(u"甲乙丙")) != u"甲乙丙") return 1;
  const double w0 = qv::bench::WallSeconds(), c0 = qv::bench::CpuSeconds();
  if (what == First::kLoad)
    qv::LoadRoundSheet(c, static_cast<int16_t>(n));
  else
    qv::SaveRoundSheet(c, static_cast<int16_t>(n));
  std::printf("%.6f %.6f\n", (qv::bench::WallSeconds() - w0) * 1e3, (qv::bench::CpuSeconds() - c0) * 1e3);
  return 0;
}

// The file as a player's machine has it when a run starts: written to the
// disk long ago (not while the process reads it), and its pages in the
// system's cache or, `drop`, out of it, as after a restart of the machine.
void Settle(const fs::path& file, bool drop) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (fdatasync(fd) != 0 || (drop && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0))
    std::printf("(the file could not be settled)\n");
  close(fd);
}

// Five new processes, each doing `what` first, with hands `number(0..4)`.
template <typename Number>
Saves InNewProcesses(const fs::path& folder, First what, Number number, bool cold) {
  std::vector<double> wall, cpu;
  for (int r = 0; r < 5; ++r) {
    Settle(folder / "info.dravik", cold);
    const std::string command = fs::read_symlink("/proc/self/exe").string() + " --first " + folder.string() + " " +
                                std::to_string(static_cast<int>(what)) + " " + std::to_string(number(r));
    FILE* child = popen(command.c_str(), "r");
    double w = 0, c = 0;
    const bool read = child != nullptr && std::fscanf(child, "%lf %lf", &w, &c) == 2;
    if (child == nullptr || pclose(child) != 0 || !read) {
      std::printf("the first step's process failed\n");
      std::exit(1);
    }
    wall.push_back(w);
    cpu.push_back(c);
  }
  return Summary(wall, cpu);
}

// A history of `sections` hands ("juNum:1" onwards); then the first steps
// of new processes; then, in this one, new hands saved one by one, the
// first hands saved again, and one hand loaded.
Figures Measure(int sections) {
  char tmpl[] = "/tmp/qv-history-bench-XXXXXX";
  if (!mkdtemp(tmpl)) std::exit(2);
  const fs::path folder = tmpl;
  qv::Client c;
  SetUp(c, folder.string(), 6);
  qv::Score& s = c.forms.Score();
  // The first hand saved by the client, the rest as copies of its bytes.
  qv::SaveRoundSheet(c, 1);
  const fs::path file = folder / "info.dravik";
  std::string one;
  {
    std::ifstream in(file, std::ios::binary);
    one.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string header = "[juNum:1]";
  const std::string body = one.substr(header.size());
  {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    for (int n = 2; n <= sections; ++n) out << "[juNum:" << n << "]" << body;
  }
  // Hand numbers the file does not have: after the last one, or below 0
  // where the last one is past the 16-bit range.
  auto fresh = [&](int k) { return static_cast<int16_t>(sections + 200 < 32767 ? sections + k : -k); };
  // A hand in the middle of the file (or the last of the 16-bit range).
  const int middle = std::min(sections / 2, 30000);
  Figures f{};
  for (bool cold : {false, true})
    for (First what : kFirsts) {
      const int from = cold ? 10 : 0;
      auto number = [&](int r) {
        return what == First::kNewHand ? fresh(100 + from + r) : what == First::kOverAHand ? middle + from + r : middle;
      };
      (cold ? f.firstCold : f.first)[static_cast<int>(what)] = InNewProcesses(folder, what, number, cold);
    }
  qv::SaveRoundSheet(c, fresh(99));  // this process finds the headers as the file is now
  f.added = Time([&](int k) { qv::SaveRoundSheet(c, fresh(k)); });
  f.overwritten = Time([&](int k) {
    FillSheets(s, 4 + k % 5);
    qv::SaveRoundSheet(c, static_cast<int16_t>(k));
  });
  f.moved = Time([&](int k) {
    FillSheets(s, 6, 30);
    qv::SaveRoundSheet(c, static_cast<int16_t>(21 + k));
  });
  std::vector<double> loads;
  for (int k = 0; k < 5; ++k) {
    const double w0 = qv::bench::WallSeconds();
    qv::LoadRoundSheet(c, static_cast<int16_t>(middle));
    loads.push_back((qv::bench::WallSeconds() - w0) * 1e3);
  }
  f.loadMs = Median(loads);
  auto firstAmount = [&] { return s.State(0).List(0); };
  auto amount = [](int digits) {
    return u"房间底金：" + qv::AmountText(std::stod(std::string(static_cast<size_t>(digits), '7'))) + u"金币";
  };
  // The first processes wrote the middle hand's amounts with five digits.
  const bool whole = s.State(4).ListCount() == 1 && s.State(0).ListCount() == 15 && firstAmount() == amount(5);
  FillSheets(s, 1);
  qv::LoadRoundSheet(c, fresh(104));
  const bool added = s.State(0).ListCount() == 15 && firstAmount() == amount(5);
  qv::LoadRoundSheet(c, 30);
  const bool moved = s.State(0).ListCount() == 30;
  FillSheets(s, 1);
  qv::LoadRoundSheet(c, 21);  // last saved with amounts of 4 + 21 % 5 digits
  const bool overwritten = firstAmount() == amount(5);
  fs::remove_all(folder);
  if (!whole || !added || !overwritten || !moved) {
    std::printf("the loaded sheet is not the saved one\n");
    std::exit(1);
  }
  return f;
}

void Print(int sections, const char* what, const Saves& s) {
  std::printf("%6d sections: %s %.3f ms (cpu %.3f ms, slowest %.3f ms)\n", sections, what, s.wallMs, s.cpuMs,
              s.slowestMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--first")
    return FirstStep(argv[2], static_cast<First>(std::atoi(argv[3])), std::atoi(argv[4]));
  bool withinGoal = true, ok = true;
  for (int sections : {100, 10000, 100000}) {
    const Figures f = Measure(sections);
    const double goal = sections <= 10000 ? 5 : 50;
    for (First what : kFirsts) {
      const int i = static_cast<int>(what);
      Print(sections, (std::string("first of a new process: ") + kFirstNames[i]).c_str(), f.first[i]);
    }
    for (First what : kFirsts) {
      const int i = static_cast<int>(what);
      Print(sections, (std::string("first of a new process, the file out of the system's cache (no goal): ") +
                       kFirstNames[i]).c_str(),
            f.firstCold[i]);
    }
    Print(sections, "save a new hand", f.added);
    Print(sections, "save over a hand", f.overwritten);
    Print(sections, "save over a hand grown past its room", f.moved);
    std::printf("%6d sections: load a hand %.3f ms\n", sections, f.loadMs);
    for (const Saves& save : {f.first[0], f.first[1], f.added, f.overwritten, f.moved}) {
      withinGoal = withinGoal && save.wallMs < goal;
      ok = ok && save.wallMs < 10 * goal;
    }
  }
  std::printf("%s\n", withinGoal ? "within the goals (every save, new or overwritten, first or later, under 5 ms at "
                                   "10,000 sections and under 50 ms at 100,000)"
                                 : "over a goal (every save, new or overwritten, first or later, under 5 ms at 10,000 "
                                   "sections and under 50 ms at 100,000): a loaded machine, or a fault");
  if (!ok) std::printf("FAR OVER A GOAL (ten times it)\n");
  return ok ? 0 : 1;
}
