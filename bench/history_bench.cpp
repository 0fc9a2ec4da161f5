// The score history file "info.dravik" at the sizes a long life at the
// tables gives it: 100 sections, and 10,000 (about 12 MB, ten thousand
// hands). A full sheet (six lists, the three sheets of 15 lines) is saved as
// a new section, and a section is loaded back; both run on the window's
// thread after a hand. Goals: a save under 5 ms at either size, a load under
// 50 ms at 100 sections. Prints the figures (the median of the saves, wall
// and CPU) and exits 1 only far beyond a goal (ten times it).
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
#include "table/layout/picture_tables.h"

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figures {
  double saveMs, saveCpuMs, loadMs;
};

// A history of `sections` hands; then new hands saved one by one, and one
// hand loaded.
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
  for (int j : {0, 1, 2}) {
    for (int k = 0; k < 15; ++k) s.State(j).AddItem(k % 3 ? u"     抢：  ×2" : u"房间底金：100000金币");
    s.State(j + 4).AddItem(u"  最终分：-123456金币");
  }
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
  std::vector<double> wall, cpu;
  for (int k = 1; k <= 21; ++k) {
    const double w0 = qv::bench::WallSeconds(), c0 = qv::bench::CpuSeconds();
    qv::SaveRoundSheet(c, static_cast<int16_t>(sections + k));
    wall.push_back((qv::bench::WallSeconds() - w0) * 1e3);
    cpu.push_back((qv::bench::CpuSeconds() - c0) * 1e3);
  }
  std::vector<double> loads;
  for (int k = 0; k < 5; ++k) {
    const double w0 = qv::bench::WallSeconds();
    qv::LoadRoundSheet(c, static_cast<int16_t>(sections / 2));
    loads.push_back((qv::bench::WallSeconds() - w0) * 1e3);
  }
  const bool whole = s.State(4).ListCount() == 1 && s.State(0).ListCount() == 15;
  fs::remove_all(folder);
  if (!whole) {
    std::printf("the loaded sheet is not the saved one\n");
    std::exit(1);
  }
  return {Median(wall), Median(cpu), Median(loads)};
}

}  // namespace

int main() {
  const Figures small = Measure(100), large = Measure(10000);
  std::printf("save a new hand into   100 sections: %.3f ms (cpu %.3f ms)\n", small.saveMs, small.saveCpuMs);
  std::printf("save a new hand into 10000 sections: %.3f ms (cpu %.3f ms)\n", large.saveMs, large.saveCpuMs);
  std::printf("load a hand from   100 sections: %.3f ms\n", small.loadMs);
  std::printf("load a hand from 10000 sections: %.3f ms\n", large.loadMs);
  const bool withinGoal = small.saveMs < 5 && large.saveMs < 5 && small.loadMs < 50;
  std::printf("%s\n", withinGoal ? "within the goals (a save under 5 ms, a load under 50 ms)"
                                 : "over a goal (a save 5 ms, a load 50 ms): a loaded machine, or a fault");
  const bool ok = small.saveMs < 50 && large.saveMs < 50 && small.loadMs < 500;
  if (!ok) std::printf("FAR OVER A GOAL (ten times it)\n");
  return ok ? 0 : 1;
}
