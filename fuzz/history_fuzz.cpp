// Fuzz target for the score history file: any program of the user can write
// info.dravik, so the bytes of an input are the file and the client loads
// the hand numbers 1, 2 and 3 from it into the score window. A load may end
// early or ignore a value; it never raises an error, and no list passes the
// count cap. Then hands are saved into the file (over a section it has, or
// as a new one, after an unfinished last round is cut off), twice, and each
// loads back as it was saved; the rounds the saves did not touch and that
// stood whole before them read as before.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/client.h"
#include "game/history.h"
#include "game/panel_forms.h"
#include "game/settlement.h"
#include "table/layout/picture_tables.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "history_fuzz: %s\n", what);
    abort();
  }
}

const std::string& Folder() {
  static const std::string folder = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/history_fuzz_XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr, "cannot make a work folder");
    static std::string made = pattern;
    atexit([] { std::system(("rm -rf '" + made + "'").c_str()); });
    return pattern;
  }();
  return folder;
}

using Sheet = std::vector<std::vector<std::u16string>>;

Sheet Lists(qv::Score& s) {
  Sheet out;
  for (int j : {0, 1, 2, 4, 5, 6}) out.push_back(s.State(j).Items());
  out.push_back({s.ID(0).Caption(), s.ID(1).Caption(), s.ID(2).Caption()});
  return out;
}

// The hand's sheet as a load of it shows, from a score window of one blank
// line in every list (a section whose counts end the load leaves it so).
Sheet Loaded(qv::Client& c, int16_t n) {
  qv::Score& s = c.forms.Score();
  for (int j : {0, 1, 2, 4, 5, 6}) {
    s.State(j).Clear();
    s.State(j).AddItem(u" ");
  }
  for (int i = 0; i < 3; ++i) s.ID(i).SetCaption(u"-");
  qv::LoadRoundSheet(c, n);
  return Lists(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new file each time, as another program replacing it would leave it.
  const std::string file = Folder() + "/info.dravik", next = Folder() + "/next";
  std::ofstream(next, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Check(std::rename(next.c_str(), file.c_str()) == 0, "cannot put the input in place");
  qv::Client c;
  c.process.SetAppPath(Folder());
  qv::FillPictureTables(c);
  try {
    for (int16_t n : {1, 2, 3}) {
      qv::LoadRoundSheet(c, n);
      for (int j : {0, 1, 2, 4, 5, 6})
        Check(c.forms.Score().State(j).ListCount() <= qv::kHistoryMaxLines, "a list passed the count cap");
    }
    // Hand 2 saved over what the file holds (the input's first byte picks
    // the sheet's length), then hand 3; then both again, from the index of
    // the file kept since.
    Sheet before[4];
    for (int16_t n : {1, 2, 3}) before[n] = Loaded(c, n);
    qv::Score& s = c.forms.Score();
    c.dispatch.g_aSheetPlayers[0] = {u"甲", u"b", u""};
    c.dispatch.g_aSheetPlayers[1] = {u"1", u"", u"19"};
    const int lines = size > 0 ? data[0] % 8 : 3;
    for (int round = 0; round < 2; ++round) {
      for (int16_t n : {2, 3}) {
        for (int j : {0, 1, 2, 4, 5, 6}) {
          s.State(j).Clear();
          for (int k = 0; k < (j < 3 ? lines + round : 1); ++k) s.State(j).AddItem(u"  金币 " + qv::AmountText(k * n));
        }
        const Sheet saved = [&] {
          Sheet out;
          for (int j : {0, 1, 2, 4, 5, 6}) {
            std::vector<std::u16string> list;
            for (int k = 0; k < s.State(j).ListCount(); ++k) list.push_back(u"金币 " + qv::AmountText(k * n));
            out.push_back(list);
          }
          out.push_back({u"甲", u"b", u""});
          return out;
        }();
        qv::SaveRoundSheet(c, n);
        Check(Loaded(c, n) == saved, "a saved hand does not load back as saved");
      }
    }
    // Hand 1 is untouched, unless it was the file's unfinished last round.
    const Sheet now = Loaded(c, 1);
    Sheet missing(6, std::vector<std::u16string>{u" "});
    missing.push_back({u"", u"", u""});
    Check(now == before[1] || now == missing, "a save changed another hand");
  } catch (const qv::RuntimeError& e) {
    std::fprintf(stderr, "history_fuzz: run-time error %d %s\n", e.number, e.description.c_str());
    abort();
  }
  return 0;
}
