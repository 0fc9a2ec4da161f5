// Fuzz target for the score history file: any program of the user can write
// info.dravik, so the bytes of an input are the file and the client loads
// the hand numbers 1, 2 and 3 from it into the score window. A load may end
// early or ignore a value; it never raises an error, and no list passes the
// count cap.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/client.h"
#include "game/history.h"
#include "game/panel_forms.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(Folder() + "/info.dravik", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  qv::Client c;
  c.process.SetAppPath(Folder());
  qv::FillPictureTables(c);
  try {
    for (int16_t n : {1, 2, 3}) {
      qv::LoadRoundSheet(c, n);
      for (int j : {0, 1, 2, 4, 5, 6})
        Check(c.forms.Score().State(j).ListCount() <= qv::kHistoryMaxLines, "a list passed the count cap");
    }
  } catch (const qv::RuntimeError& e) {
    std::fprintf(stderr, "history_fuzz: run-time error %d %s\n", e.number, e.description.c_str());
    abort();
  }
  return 0;
}
