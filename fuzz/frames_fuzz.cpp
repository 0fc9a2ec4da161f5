// Fuzz target for the way in: bytes arriving in chunks of any size, cut into
// frames by the receive ring and handed to the dispatcher by the main tick.
// The only outcome besides going on is a deliberate end of the process.
//
// Input: byte 0 sets the table's state (plug-in running, removal notices
// held, a game running, the frame stream or a proxy handshake); then chunks,
// each a length byte and that many bytes, with a few firings of the main tick
// after each.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/client.h"
#include "core/main_form.h"
#include "core/transport.h"
#include "table/layout/picture_tables.h"

namespace {

struct QuietPlugin : qv::PropDll {
  void Rec_MSG(qv::Frame&) override {}
  void rec_state(int16_t, int16_t, int16_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  qv::Client c;
  auto* dir = static_cast<qv::FakeWindowDirectory*>(c.windows.get());
  dir->Add(u"Dravik山庄");
  c.lobby.g_sLobbyTitle = u"Dravik山庄";
  qv::FillPictureTables(c);
  c.forms.MainForm().TimerBong.SetEnabled(true);

  const uint8_t mode = data[0];
  if (mode & 1) {
    c.props.g_oPropDll = std::make_unique<QuietPlugin>();
    c.props.Prop_GameDllState = 1;
  }
  c.sched.g_bHoldMsg21 = (mode & 2) ? -1 : 0;
  c.game.g_bGameRunning = (mode & 4) ? -1 : 0;
  c.net.g_bDirectReceive = (mode & 8) ? 0 : -1;

  try {
    size_t at = 1;
    while (at < size) {
      size_t n = data[at++];
      if (n > size - at) n = size - at;
      qv::ReceiveBytes(c, std::vector<uint8_t>(data + at, data + at + n));
      at += n;
      c.loop.RunFor(120);
    }
    c.loop.RunFor(2000);
  } catch (const qv::ProcessEnded&) {
    // A deliberate end: a full ring, the lobby gone, a handler's own end.
  }
  return 0;
}
