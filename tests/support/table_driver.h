// A client on the virtual clock with every stand-in recording (message
// boxes, other programs' windows, the socket), and a driver that works its
// windows as a person would. Failing tests print DumpTable().
#pragma once

#include <string>
#include <vector>

#include "core/client.h"
#include "core/main_form.h"
#include "core/transport.h"
#include "support/ui_driver.h"

namespace qv::test {

struct TableDriver {
  explicit TableDriver(ClientOptions options = {}) : c(options) {}

  Client c;
  UiDriver ui{c.desktop};

  // The table window (loaded on first reference).
  MainForm& Table() { return c.forms.MainForm(); }
  std::string DumpTable() { return ui.Dump(Table()); }

  // The frames waiting in the send ring, oldest first.
  std::vector<Frame> QueuedFrames() const {
    std::vector<Frame> out;
    const TransportState& n = c.net;
    for (int32_t at = n.g_iSendReadPos; at != n.g_iSendWritePos; at = (at + kFrameSize) % kRingSize) {
      Frame f;
      for (int i = 0; i < kFrameSize; ++i) f[i] = n.g_aSendRing[(at + i) % kRingSize];
      out.push_back(f);
    }
    return out;
  }
};

}  // namespace qv::test
