// The score history file "info.dravik" at the sizes a long life at the
// tables gives it: 100 sections, 10,000 (about 12 MB) and 100,000 (about
// 120 MB). A full sheet (six lists, the three sheets of 15 lines) is saved
// as a new section and over an existing one (the hand numbers start again
// at 1 every session, so from the second session on every save overwrites
// one of the first sections, its amounts of another length), and a section
// is loaded back; all of it on the window's thread after a hand. The first
// save of a run finds the file's headers once and is shown apart.
// Goals: every save under 5 ms up to 10,000 sections and under 50 ms at
// 100,000. Prints the figures (medians of 21 saves, wall and CPU, and the
// slowest) and exits 1 only far beyond a goal (ten times it).
#include <stdlib.h>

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
#include "table/layout/picture_tables.h"

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Saves {
  double wallMs, cpuMs, slowestMs;
};

struct Figures {
  double firstMs;  // the first save of the run
  Saves added, overwritten;
  double loadMs;
};

// The amounts of the sheet: `digits` long, so an overwrite changes the
// section's length.
void FillSheets(qv::Score& s, int digits) {
  const std::u16string amount = qv::AmountText(std::stod(std::string(static_cast<size_t>(digits), '7')));
  for (int j : {0, 1, 2}) {
    s.State(j).Clear();
    s.State(j + 4).Clear();
    for (int k = 0; k < 15; ++k) s.State(j).AddItem(k % 3 ? u"     抢：  ×2" : u"房间底金：" + amount + u"金币");
    s.State(j + 4).AddItem(u"  最终分：-" + amount + u"金币");
  }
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
  return {Median(wall), Median(cpu), *std::max_element(wall.begin(), wall.end())};
}

// A history of `sections` hands ("juNum:1" onwards); then new hands saved
// one by one, the first hands saved again, and one hand loaded.
Figures Measure(int sections) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/qv-history-bench-XXXXXX";
  if (!mkdtemp(tmpl)) std::exit(2);
  const fs::path folder = tmpl;
  qv::Client c;
  c.process.SetAppPath(folder.string());
  qv::FillPictureTables(c);
  c.dispatch.g_aSheetPlayers[0] = {u"甲乙丙", u"player two", u"第三位"};
  c.dispatch.g_aSheetPlayers[1] = {u"3", u"7", u"11"};
  qv::Score& s = c.forms.Score();
  FillSheets(s, 6);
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
  auto fresh = [&](int k) { return static_cast<int16_t>(sections + 40 < 32767 ? sections + k : -k); };
  Figures f{};
  {
    const double w0 = qv::bench::WallSeconds();
    qv::SaveRoundSheet(c, fresh(100));
    f.firstMs = (qv::bench::WallSeconds() - w0) * 1e3;
  }
  f.added = Time([&](int k) { qv::SaveRoundSheet(c, fresh(k)); });
  f.overwritten = Time([&](int k) {
    FillSheets(s, 4 + k % 5);
    qv::SaveRoundSheet(c, static_cast<int16_t>(k));
  });
  std::vector<double> loads;
  for (int k = 0; k < 5; ++k) {
    const double w0 = qv::bench::WallSeconds();
    qv::LoadRoundSheet(c, static_cast<int16_t>(std::min(sections / 2, 30000)));
    loads.push_back((qv::bench::WallSeconds() - w0) * 1e3);
  }
  f.loadMs = Median(loads);
  const bool whole = s.State(4).ListCount() == 1 && s.State(0).ListCount() == 15;
  FillSheets(s, 1);
  qv::LoadRoundSheet(c, 21);  // last saved with amounts of 4 + 21 % 5 digits
  const bool overwritten = s.State(0).List(0) == u"房间底金：" + qv::AmountText(77777) + u"金币";
  fs::remove_all(folder);
  if (!whole || !overwritten) {
    std::printf("the loaded sheet is not the saved one\n");
    std::exit(1);
  }
  return f;
}

}  // namespace

int main() {
  bool withinGoal = true, ok = true;
  for (int sections : {100, 10000, 100000}) {
    const Figures f = Measure(sections);
    const double goal = sections <= 10000 ? 5 : 50;
    std::printf("%6d sections: first save of the run %.3f ms\n", sections, f.firstMs);
    std::printf("%6d sections: save a new hand %.3f ms (cpu %.3f ms, slowest %.3f ms)\n", sections, f.added.wallMs,
                f.added.cpuMs, f.added.slowestMs);
    std::printf("%6d sections: save over a hand %.3f ms (cpu %.3f ms, slowest %.3f ms)\n", sections,
                f.overwritten.wallMs, f.overwritten.cpuMs, f.overwritten.slowestMs);
    std::printf("%6d sections: load a hand %.3f ms\n", sections, f.loadMs);
    withinGoal = withinGoal && f.added.wallMs < goal && f.overwritten.wallMs < goal;
    ok = ok && f.added.wallMs < 10 * goal && f.overwritten.wallMs < 10 * goal;
  }
  std::printf("%s\n", withinGoal ? "within the goals (a save under 5 ms up to 10,000 sections, under 50 ms at 100,000)"
                                 : "over a goal (a save 5 ms up to 10,000 sections, 50 ms at 100,000): a loaded "
                                   "machine, or a fault");
  if (!ok) std::printf("FAR OVER A GOAL (ten times it)\n");
  return ok ? 0 : 1;
}
