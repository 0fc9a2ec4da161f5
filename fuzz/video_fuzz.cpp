// Fuzz target for the video chat: the whole input through the frame decoder
// (and a display), then the input read as a sequence of video events on a
// laid-out table with video on: server statuses, channel states, peer frames
// on channels -1 to 5 from any user (whole frames or random bytes), the hand's
// video steps, the pane buttons and the video windows' buttons, with time
// passing on the virtual clock. Photos go into a folder of the run's own. The
// only outcome besides going on is a deliberate end of the process.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/client.h"
#include "core/main_form.h"
#include "platform/media/bmp.h"
#include "platform/os/window_directory.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"
#include "video/frm_video.h"
#include "video/video.h"

namespace {

struct Input {
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  int16_t Channel() { return static_cast<int16_t>(Byte() % 7) - 1; }  // -1 to 5
  int16_t State() {
    const uint8_t b = Byte();
    return b >= 0xF0 ? static_cast<int16_t>(b << 8 | Byte()) : static_cast<int16_t>(b % 17);
  }
  std::u16string User() {
    static const char16_t* users[] = {u"", u"bob", u"carol", u"dave", u"alice"};
    return users[Byte() % 5];
  }
  // A frame: a small picture drawn from the input, or raw bytes.
  std::vector<uint8_t> Frame() {
    const uint8_t kind = Byte();
    if (kind % 2 == 0) {
      const int32_t w = 1 + Byte() % 8, h = 1 + Byte() % 8;
      std::vector<qv::Colour> px(static_cast<size_t>(w) * h);
      for (auto& p : px) p = Byte() * 0x010101u;
      std::vector<uint8_t> bmp = qv::EncodeBmp24(w, h, px);
      if (kind % 4 == 2 && !bmp.empty()) bmp.resize(bmp.size() - 1 - Byte() % bmp.size());
      return bmp;
    }
    std::vector<uint8_t> raw(Byte());
    for (auto& b : raw) b = Byte();
    return raw;
  }
};

Input g_in;

std::string RunFolder() {
  static const std::string folder = [] {
    auto p = std::filesystem::temp_directory_path() / ("qv-video-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    static std::string keep = p.string();
    // Removed whole, with what the clients wrote there, when the run ends.
    atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(keep, ignored);
    });
    return p.string();
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The whole input as a frame.
  if (auto picture = qv::DecodeBmp({data, size})) {
    if (picture->width < 1 || picture->width > qv::kBmpMaxSide || picture->height < 1 ||
        picture->height > qv::kBmpMaxSide || picture->pixels->size() != static_cast<size_t>(picture->width) * picture->height)
      __builtin_trap();
  }

  g_in = {data, size};
  qv::Client c;
  try {
    auto* dir = static_cast<qv::FakeWindowDirectory*>(c.windows.get());
    dir->Add(u"Dravik山庄");
    c.lobby.g_sLobbyTitle = u"Dravik山庄";
    c.process.SetAppPath(RunFolder());
    qv::FillPictureTables(c);
    qv::LayoutSeatArea(c);
    qv::LayoutPlayArea(c);
    qv::MainForm& t = c.forms.MainForm();
    t.Show();
    t.vshow1(1).ShowFrame({data, size});
    c.core.g_bVideoOn = -1;
    c.game.custom[0].name = u"alice";
    c.game.custom[1].name = u"bob";
    c.game.custom[2].name = u"carol";
    if (g_in.Byte() % 2) c.layout.g_dScaleX = c.layout.g_dScaleY = 0.78125f;

    while (g_in.size > 0) {
      const uint8_t step = g_in.Byte();
      switch (step % 12) {
        case 0: t.P2PSocket1.RaiseServerStatus(static_cast<int16_t>(g_in.Byte() % 4)); break;
        case 1: t.P2PSocket1.RaiseChannelStateChanged(g_in.Channel(), g_in.State()); break;
        case 2: {
          const int16_t ch = g_in.Channel();
          t.P2PSocket1.RaiseDataReceived(ch, g_in.Frame());
          break;
        }
        case 3: {
          const int16_t ch = g_in.Channel();
          std::u16string user = g_in.User();
          t.P2PSocket1.SetChannel(ch, std::move(user), g_in.State());
          break;
        }
        case 4: qv::ImCmd_Click(c, static_cast<int16_t>(g_in.Byte() % 14) - 1); break;
        case 5: qv::ImgShow_Click(c, static_cast<int16_t>(g_in.Byte() % 4) - 1); break;
        case 6:
          if (step & 0x10)
            qv::PicLocal_MouseMove(c);
          else
            qv::ImCmd_MouseMove(c, static_cast<int16_t>(g_in.Byte() % 14) - 1);
          break;
        case 7:
          switch (g_in.Byte() % 5) {
            case 0: qv::OpenLocalVideo(c); break;
            case 1: qv::LoginVideoServer(c); break;
            case 2: qv::RequestPeerVideo(c); break;
            case 3: qv::ExitVideo(c); break;
            default: c.game.custom[1 + g_in.Byte() % 2].name = g_in.User(); break;
          }
          break;
        case 8: {
          const int k = g_in.Byte() % 3;
          const char16_t* name = k == 0 ? u"frm_Local" : k == 1 ? u"frm_Remote1" : u"frm_Remote2";
          if (auto* w = dynamic_cast<qv::frm_Video*>(c.forms.Loaded(name))) w->ImgCmd_Click(g_in.Byte() % 4);
          break;
        }
        case 9: t.P2PSocket1.SetChannelCount(static_cast<int16_t>(g_in.Byte() % 6)); break;
        case 10: t.SetWindowState(g_in.Byte() % 2 ? qv::vbMinimized : qv::vbNormal); break;
        default: c.loop.RunFor(10 * (1 + step / 12)); break;
      }
      c.loop.DoEvents();
    }
    c.loop.RunFor(300);
  } catch (const qv::ProcessEnded&) {
  }
  return 0;
}
