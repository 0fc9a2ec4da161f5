// A client on the virtual clock with every stand-in recording (message
// boxes, other programs' windows, the socket), and a driver that works its
// windows as a person would. Failing tests print DumpTable().
#pragma once

#include <string>

#include "core/client.h"
#include "core/main_form.h"
#include "support/ui_driver.h"

namespace qv::test {

struct TableDriver {
  explicit TableDriver(ClientOptions options = {}) : c(options) {}

  Client c;
  UiDriver ui{c.desktop};

  // The table window (loaded on first reference).
  MainForm& Table() { return c.forms.MainForm(); }
  std::string DumpTable() { return ui.Dump(Table()); }
};

}  // namespace qv::test
