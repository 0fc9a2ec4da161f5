// The score history file at the size a long stay at a table gives it: a full
// sheet (six lists, the three sheets of 15 lines) saved as the 101st section
// of a file of 100 sections, and loaded back. Both run on the window's
// thread, so each should stay under 50 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/client.h"
#include "game/history.h"
#include "game/panel_forms.h"
#include "table/layout/picture_tables.h"

namespace qv {
namespace {

struct History {
  History() {
    std::string pattern = "/tmp/history_bench_XXXXXX";
    folder = mkdtemp(pattern.data());
    c.process.SetAppPath(folder);
    FillPictureTables(c);
    c.dispatch.g_aSheetPlayers[0] = {u"甲乙丙", u"player two", u"第三位"};
    c.dispatch.g_aSheetPlayers[1] = {u"3", u"7", u"11"};
    Score& s = c.forms.Score();
    for (int j : {0, 1, 2}) {
      for (int k = 0; k < 15; ++k) s.State(j).AddItem(k % 3 ? u"     抢：  ×2" : u"房间底金：100000金币");
      s.State(j + 4).AddItem(u"  最终分：-123456金币");
    }
    for (int16_t n = 1; n <= 100; ++n) SaveRoundSheet(c, n);
  }
  ~History() { std::system(("rm -rf '" + folder + "'").c_str()); }
  Client c;
  std::string folder;
};

void BM_SaveIntoAHundredSections(benchmark::State& state) {
  History h;
  for (auto _ : state) SaveRoundSheet(h.c, 101);
}
BENCHMARK(BM_SaveIntoAHundredSections)->Unit(benchmark::kMillisecond);

void BM_LoadFromAHundredSections(benchmark::State& state) {
  History h;
  SaveRoundSheet(h.c, 101);
  for (auto _ : state) LoadRoundSheet(h.c, 50);
}
BENCHMARK(BM_LoadFromAHundredSections)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
