// Fuzz target for the props plug-in's answers: an in-process plug-in behind
// the same C table a loaded library gives, answering every call from the
// input (results, counts, kinds, texts that may not be UTF-8, lengths that
// may not fit their buffers, pictures of any size, amounts that may be no
// number). The run starts the plug-in, lets the main tick poll it, hands a
// kept-back settlement over and plays a chest round on the virtual clock,
// with chest clicks and stops taken from the input too. Frames from the
// server reach the plug-in between the steps: player descriptions (the
// plug-in writes back the player's texts through SetUserinfo) and the
// frames the dispatcher forwards (the plug-in may write into them through
// Rec_MSG); the mouse over the video panes asks for its overlay
// (ShowDravikVideo). A CheckSendBuff answer is kept to 64 outputs, so that
// one input cannot poll for minutes. The only outcome besides going on is a
// deliberate end of the process.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/client.h"
#include "core/main_form.h"
#include "dispatch/dispatcher.h"
#include "props/chest_round.h"
#include "props/prop_library.h"
#include "props/prop_plugin.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"

namespace {

// The input, read from the front; zeros once it runs out.
struct Input {
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  int16_t I16() { return static_cast<int16_t>(Byte() | Byte() << 8); }
  int32_t I32() { return static_cast<int32_t>(I16() & 0xFFFF) | static_cast<int32_t>(I16()) << 16; }
  double Double() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t{Byte()} << (8 * i);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A small number for sizes and positions, now and then a wild one.
  int32_t Small() {
    const uint8_t b = Byte();
    return b == 0xFF ? I32() : b;
  }
  // A small number times k; a whole 32-bit one wraps, as the plug-in's own
  // arithmetic would.
  int32_t Small(uint32_t k) { return static_cast<int32_t>(static_cast<uint32_t>(Small()) * k); }
  // A length: the bytes written, sometimes beyond the capacity or negative.
  int32_t Length(int32_t written, int32_t capacity) {
    switch (Byte() & 7) {
      case 6: return capacity + 1 + Byte();
      case 7: return -1 - Byte();
      default: return written;
    }
  }
  void Text(QvPropText* t) {
    const int32_t n = std::min<int32_t>(Byte() % 48, t->capacity);
    for (int32_t i = 0; i < n; ++i) t->bytes[i] = static_cast<char>(Byte());
    t->length = Length(n, t->capacity);
  }
  void Picture(QvPropPicture* p) {
    p->width = Small((Byte() & 1) ? 1 : 5);
    p->height = Small((Byte() & 1) ? 1 : 5);
  }
};

Input g_in;

constexpr int kMaxOutputs = 64;  // outputs one CheckSendBuff answer may name

// A frame from the server: a player description of seat flag 1, 2 or 4
// (coins above 0, props allowed) or a frame the dispatcher forwards to the
// plug-in, a few of its bytes from the input.
qv::Frame ServerFrame() {
  const uint8_t kind = g_in.Byte();
  const uint8_t msgNo = (kind & 1) ? static_cast<uint8_t>(qv::MSG_PLAYER_INFO) : static_cast<uint8_t>(44 + (kind >> 1) % 3);
  qv::Frame f = qv::NewFrame(msgNo, 1);
  if (kind & 1) {
    const char* names[] = {"alice", "bob", "carol"};
    const int seat = (kind >> 1) % 3;
    for (size_t k = 0; names[seat][k] != '\0'; ++k) f[16 + k] = f[168 + k] = static_cast<uint8_t>(names[seat][k]);
    f[97] = 0x13;
    f[226] = static_cast<uint8_t>(1 << seat);
  }
  for (int n = g_in.Byte() % 8; n > 0; --n) f[16 + g_in.Byte() % 240] = g_in.Byte();
  return f;
}

QvPropDllTable FuzzTable() {
  QvPropDllTable t{};
  t.version = QV_PROP_ABI_VERSION;
  t.size = sizeof t;
  t.create = [] { return reinterpret_cast<QvPropObject*>(new int(0)); };
  t.destroy = [](QvPropObject* o) { delete reinterpret_cast<int*>(o); };
  t.Initdll = [](QvPropObject*, QvPropText* user, QvPropText*, const char*, int32_t, int32_t, const char*, int32_t,
                 QvPropObject*, int16_t* mode, int16_t*, int16_t, int16_t) -> qv_bool {
    g_in.Text(user);
    *mode = g_in.I16();
    return (g_in.Byte() & 7) != 0;
  };
  t.GetBaoInfo = [](QvPropObject*, int32_t* places, int32_t* centre, int32_t* seats, int32_t* anchor, int16_t* anim,
                    QvPropPicture* chest, int32_t* chestSize, QvPropPicture* prize, int32_t* prizeSize) -> qv_bool {
    for (int i = 0; i < 20; ++i) places[i] = g_in.Small(4);
    for (int i = 0; i < 2; ++i) centre[i] = g_in.Small(4), anchor[i] = g_in.Small(4);
    for (int i = 0; i < 6; ++i) seats[i] = g_in.Small(4);
    anim[0] = static_cast<int16_t>(g_in.Byte() % 120);
    anim[1] = static_cast<int16_t>(g_in.Byte() % 12);
    for (int i = 0; i < 2; ++i) chestSize[i] = g_in.Small(), prizeSize[i] = g_in.Small();
    g_in.Picture(chest);
    g_in.Picture(prize);
    return (g_in.Byte() & 3) != 0;
  };
  t.CheckSendBuff = [](QvPropObject*) -> int16_t {
    const uint8_t b = g_in.Byte();
    return b >= 0xF0 ? static_cast<int16_t>(g_in.I16() % (kMaxOutputs + 1)) : static_cast<int16_t>(b % 4);
  };
  t.GetSendBuff = [](QvPropObject*, QvPropPicture* pic, QvPropText* text, QvPropBytes* frame, int16_t* kind,
                     QvPropInts* rect, QvPropInts* style) {
    const uint8_t what = g_in.Byte();
    *kind = static_cast<int16_t>(static_cast<int8_t>(g_in.Byte()) % 8);
    if (what & 1) g_in.Text(text);
    if (what & 2) {
      const int32_t n = (g_in.Byte() & 1) ? 272 : g_in.Byte();
      for (int32_t i = 0; i < n && i < frame->capacity; ++i) frame->bytes[i] = g_in.Byte();
      frame->length = g_in.Length(std::min(n, frame->capacity), frame->capacity);
    }
    if (what & 4) {
      for (int i = 0; i < 4; ++i) rect->values[i] = g_in.Small();
      rect->length = g_in.Length(4, rect->capacity);
      for (int i = 0; i < 5; ++i) style->values[i] = (i == 3) ? g_in.I32() : g_in.Small();
      style->length = g_in.Length(5, style->capacity);
    }
    if (what & 8) g_in.Picture(pic);
  };
  t.GetScoreInfo = [](QvPropObject*, QvPropText* lines, double* gold, QvPropText* texts) -> int16_t {
    const uint8_t b = g_in.Byte();
    if (b & 1) return static_cast<int16_t>(b >> 1);
    for (int i = 0; i < 3; ++i) {
      g_in.Text(&lines[i]);
      gold[i] = (g_in.Byte() & 1) ? g_in.Double() : g_in.Small();
    }
    for (int i = 0; i < 6; ++i) g_in.Text(&texts[i]);
    return 1;
  };
  t.InitShowEnd = [](QvPropObject*) {};
  t.InitShowNext = [](QvPropObject*, qv_bool) {};
  t.ShowGif = [](QvPropObject*, int16_t, qv_bool) {};
  t.InitExit = [](QvPropObject*, int16_t*) {};
  t.Rec_MSG = [](QvPropObject*, uint8_t* frame) {
    // A few bytes of the frame written over, anywhere in its 272.
    for (int n = g_in.Byte() % 4; n > 0; --n) frame[g_in.Byte() % qv::kFrameSize] = g_in.Byte();
  };
  t.SetUserinfo = [](QvPropObject*, QvPropText* nickname, QvPropText* user, uint8_t* seatFlag, int16_t* seat, qv_bool,
                     uint8_t* gender, QvPropText* extra, QvPropText* avatar) -> qv_bool {
    const uint8_t what = g_in.Byte();
    if (what & 1) g_in.Text(nickname);
    if (what & 2) g_in.Text(user);
    if (what & 4) *seatFlag = g_in.Byte();
    if (what & 8) *seat = g_in.I16();
    if (what & 16) *gender = g_in.Byte();
    if (what & 32) g_in.Text(extra);
    if (what & 64) g_in.Text(avatar);
    return (g_in.Byte() & 7) != 0;
  };
  t.ClearUser = [](QvPropObject*, int16_t) {};
  t.rec_state = [](QvPropObject*, int16_t, qv_bool, int16_t) {};
  t.setbankstate = [](QvPropObject*, int16_t) {};
  t.SetKeyDown = [](QvPropObject*, int16_t*) {};
  t.ShowDravikVideo = [](QvPropObject*, int16_t, qv_bool, int16_t) -> qv_bool { return g_in.Byte() & 1; };
  t.FixBuffPos = [](QvPropObject*) {};
  t.UpdataMyProp = [](QvPropObject*, qv_bool) {};
  return t;
}

// The client of one input has no camera: the model camera's frames, each
// encoded as a BMP file on the loop's timer, took most of this target's time
// and are the video target's subject, not this one's.
qv::ClientOptions WithoutCamera() {
  qv::ClientOptions o;
  o.camera = "none";
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QvPropDllTable table = FuzzTable();
  g_in = {data, size};
  qv::Client c{WithoutCamera()};
  try {
    auto* dir = static_cast<qv::FakeWindowDirectory*>(c.windows.get());
    dir->Add(u"Dravik山庄");
    c.lobby.g_sLobbyTitle = u"Dravik山庄";
    qv::FillPictureTables(c);
    c.process.SetAppPath("/nonexistent-quonvale-folder");
    qv::LayoutSeatArea(c);
    qv::LayoutPlayArea(c);
    c.launch.Prop_swicth = 1;
    c.sched.g_bCountdownsOn = -1;
    c.process.SetRandomSource([] { return static_cast<float>(g_in.Byte()) / 256.0f; });
    c.props.createPropDll = [](qv::Client&) { return qv::PropDllFromTable(&table); };
    qv::MainForm& t = c.forms.MainForm();
    t.Show();
    t.TimerBong.SetEnabled(true);
    if (!qv::StartPropPlugin(c)) qv::StartPropPlugin(c);  // a failed Initdll may be retried

    // A hand ends with the settlement kept back, and the score is asked for.
    c.props.g_iSettlementStage = 1;
    c.props.g_bSettlementPending = -1;
    c.props.g_bAskScoreInfo = -1;
    while (g_in.size > 0) {
      const uint8_t step = g_in.Byte();
      switch (step % 8) {
        case 0: qv::ImgProp_Click(c, static_cast<int16_t>(g_in.Byte() % 12)); break;
        case 1:
          if (step == 1) qv::StopPropPlugin(c, 0);
          break;
        case 2: qv::Proponeself_MouseMove(c, 0, 0, g_in.Small(), g_in.Small()); break;
        case 3: qv::ImgReplace_MouseMove(c); break;
        case 4: qv::ResetChests(c); break;
        case 5: {
          qv::Frame f = ServerFrame();
          qv::DispatchFrame(c, f);
          break;
        }
        case 6: qv::vshow1_MouseMove(c, static_cast<int16_t>(1 + g_in.Byte() % 2), 0, 0, g_in.Small(), g_in.Small()); break;
        default: c.loop.RunFor(50 * (1 + step / 8)); break;
      }
    }
    c.loop.RunFor(8000);
  } catch (const qv::ProcessEnded&) {
  }
  return 0;
}
