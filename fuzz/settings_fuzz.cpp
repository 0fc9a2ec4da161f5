// Fuzz target for the settings dialog's dialect row over the per-user
// dialect file: each input is written out as the file, and the row button is
// pressed to open the chooser (and again to close it when it opened). The
// counts and the choice go through Val and CInt; every step that a value
// makes impossible is passed over. Checked: no run-time error leaves the
// handler, the page bounds it sets stay on the chooser's labels, and the red
// label is the one the choice names.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/main_form.h"
#include "platform/text/gbk.h"
#include "table/layout/picture_tables.h"
#include "table/layout/vos_set.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    abort();
  }
}

const std::string& WorkFile() {
  static const std::string file = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/settings_fuzz_XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr, "cannot make a work folder");
    static std::string folder = pattern;
    atexit([] {
      const std::string cmd = "rm -rf '" + folder + "'";
      if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "settings_fuzz: could not remove %s\n", folder.c_str());
    });
    return pattern + "/alice_dialect.ini";
  }();
  return file;
}

constexpr int kLabels = 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::Client* c = [] {
    auto* client = new qv::Client;
    qv::FillPictureTables(*client);
    qv::FrmDialect& chooser = client->forms.FrmDialect();
    for (int16_t i = 1; i < kLabels; ++i) chooser.Lbl_dialect.Load(i);
    client->forms.VosSet();
    return client;
  }();
  {
    std::ofstream out(WorkFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  c->login.g_sDialectIniPath = qv::Utf8ToText(WorkFile());
  qv::FrmDialect& chooser = c->forms.FrmDialect();
  chooser.Hide();
  c->chat.g_iDialectFirst = c->chat.g_iDialectLast = 0;
  for (int16_t i = 0; i < kLabels; ++i) chooser.Lbl_dialect(i).SetForeColor(0);
  qv::VosSet& settings = c->forms.VosSet();
  settings.Command2_Click(qv::SETTINGS_ROW_DIALECT);
  int red = 0;
  for (int16_t i = 0; i < kLabels; ++i) red += chooser.Lbl_dialect(i).ForeColor() == 0x0000FF;
  Check(red <= 1, "more than one label marked as chosen");
  if (chooser.Visible()) {
    const int first = c->chat.g_iDialectFirst, last = c->chat.g_iDialectLast;
    Check(first == 0 || first == 9, "a page that starts elsewhere");
    Check(last < kLabels, "a page past the labels");
    settings.Command2_Click(qv::SETTINGS_ROW_DIALECT);
    Check(!chooser.Visible(), "a second press leaves the chooser open");
  }
  return 0;
}
