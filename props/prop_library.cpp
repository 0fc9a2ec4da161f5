#include "props/prop_library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/text/gbk.h"
#include "platform/os/shared_library.h"
#include "platform/os/zeroed_pages.h"

namespace qv {

namespace {

constexpr int32_t kTextCapacity = 8192;    // bytes of a text the plug-in may write
constexpr int32_t kFrameCapacity = 1024;   // bytes of a frame
constexpr int32_t kNumbersCapacity = 16;   // values of a rectangle or a style

// A text by reference: the client's value goes in, the plug-in's comes back.
class TextArg {
 public:
  explicit TextArg(std::u16string_view value) : bytes_(TextToUtf8(value)) {
    const auto length = bytes_.size();
    const auto cap = std::max<size_t>(kTextCapacity, length);
    bytes_.resize(cap);
    arg.bytes = bytes_.data();
    arg.capacity = static_cast<int32_t>(cap);
    arg.length = static_cast<int32_t>(length);
  }
  TextArg(const TextArg&) = delete;
  TextArg& operator=(const TextArg&) = delete;
  // The text the plug-in left; nothing when its length does not fit.
  bool Read(std::u16string& out) const {
    if (arg.length < 0 || arg.length > arg.capacity) return false;
    out = Utf8ToText(std::string_view(bytes_.data(), arg.length));
    return true;
  }
  QvPropText arg{};

 private:
  std::string bytes_;
};

// A picture by reference, in a buffer kept by the object, of pictures up to
// `maxSide` on each side. The buffer starts all zero, as the plug-in has
// always found it; it is taken from the system's pages, so the part of its
// 4 MB that no picture reaches is never zeroed nor touched.
class PictureArg {
 public:
  explicit PictureArg(int32_t maxSide = kPropPictureMaxSide) : maxSide_(maxSide), capacity_(maxSide * maxSide) {}
  void Fill(const Picture& p) {
    if (!pixels_.Data()) {
      pixels_ = ZeroedPages(static_cast<size_t>(capacity_) * sizeof(uint32_t));
      if (!pixels_.Data()) throw std::bad_alloc();
    }
    arg = {Pixels(), capacity_, 0, 0};
    if (p.pixels && p.pixels == handedOut_) {
      // The picture this buffer handed out last: the buffer holds it still.
      arg.width = p.width;
      arg.height = p.height;
      return;
    }
    handedOut_.reset();
    if (p.HasPixels() && p.width > 0 && p.height > 0 && static_cast<int64_t>(p.width) * p.height <= capacity_ &&
        p.pixels->size() == static_cast<size_t>(p.width) * p.height) {
      std::copy(p.pixels->begin(), p.pixels->end(), Pixels());
      arg.width = p.width;
      arg.height = p.height;
    }
  }
  // The picture the plug-in left, copied out once; nothing when a side is
  // out of bounds. Pixels the same as those this buffer handed out last (a
  // plug-in gives the same chest with every layout query) are shared with
  // that picture, not copied again.
  Picture Read() {
    const std::shared_ptr<const std::vector<Colour>> last = std::exchange(handedOut_, nullptr);
    const int32_t w = arg.width, h = arg.height;
    if (!pixels_.Data() || w < 1 || h < 1 || w > maxSide_ || h > maxSide_) return {};
    if (static_cast<int64_t>(w) * h > arg.capacity) return {};
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    Picture out;
    if (last && last->size() == n && std::equal(last->begin(), last->end(), Pixels())) {
      out.width = w;
      out.height = h;
      out.pixels = last;
    } else {
      out = Picture::WithPixels(w, h, std::vector<Colour>(Pixels(), Pixels() + n));
    }
    handedOut_ = out.pixels;
    return out;
  }
  QvPropPicture arg{};

 private:
  uint32_t* Pixels() const { return static_cast<uint32_t*>(pixels_.Data()); }
  int32_t maxSide_;
  int32_t capacity_;
  ZeroedPages pixels_;
  std::shared_ptr<const std::vector<Colour>> handedOut_;  // the pixels Read gave last
};

bool TableComplete(const QvPropDllTable& t) {
  const void* members[] = {
      reinterpret_cast<const void*>(t.create),        reinterpret_cast<const void*>(t.destroy),
      reinterpret_cast<const void*>(t.Initdll),       reinterpret_cast<const void*>(t.GetBaoInfo),
      reinterpret_cast<const void*>(t.CheckSendBuff), reinterpret_cast<const void*>(t.GetSendBuff),
      reinterpret_cast<const void*>(t.GetScoreInfo),  reinterpret_cast<const void*>(t.InitShowEnd),
      reinterpret_cast<const void*>(t.InitShowNext),  reinterpret_cast<const void*>(t.ShowGif),
      reinterpret_cast<const void*>(t.InitExit),      reinterpret_cast<const void*>(t.Rec_MSG),
      reinterpret_cast<const void*>(t.SetUserinfo),   reinterpret_cast<const void*>(t.ClearUser),
      reinterpret_cast<const void*>(t.rec_state),     reinterpret_cast<const void*>(t.setbankstate),
      reinterpret_cast<const void*>(t.SetKeyDown),    reinterpret_cast<const void*>(t.ShowDravikVideo),
      reinterpret_cast<const void*>(t.FixBuffPos),    reinterpret_cast<const void*>(t.UpdataMyProp),
  };
  return std::all_of(std::begin(members), std::end(members), [](const void* m) { return m != nullptr; });
}

qv_bool B(bool v) { return v ? 1 : 0; }

// The client's calls as the library's C calls.
class LoadedPropDll : public PropDll {
 public:
  LoadedPropDll(std::unique_ptr<SharedLibrary> library, const QvPropDllTable& table, QvPropObject* self)
      : library_(std::move(library)), t_(table), self_(self) {}
  // The object goes; the library stays open (see platform/os/shared_library.h).
  ~LoadedPropDll() override { t_.destroy(self_); }

  bool Initdll(std::u16string& user, std::u16string& credential, std::u16string_view dll, int32_t tableWindow,
               std::u16string_view key, int16_t& sizeMode, int16_t& pluginArg, int16_t one,
               int16_t six) override {
    TextArg u(user), cr(credential);
    const std::string d = TextToUtf8(dll), k = TextToUtf8(key);
    const qv_bool r = t_.Initdll(self_, &u.arg, &cr.arg, d.data(), static_cast<int32_t>(d.size()), tableWindow,
                                 k.data(), static_cast<int32_t>(k.size()), self_, &sizeMode, &pluginArg, one, six);
    u.Read(user);
    cr.Read(credential);
    return r != 0;
  }

  bool GetBaoInfo(ChestLayout& l) override {
    int32_t places[20], centre[2], seats[6], anchor[2], chestSize[2], prizeSize[2];
    for (int m = 0; m < 10; ++m) places[2 * m] = l.chestPos[m][0], places[2 * m + 1] = l.chestPos[m][1];
    for (int s = 0; s < 3; ++s) seats[2 * s] = l.seatDest[s][0], seats[2 * s + 1] = l.seatDest[s][1];
    std::copy(l.centre.begin(), l.centre.end(), centre);
    std::copy(l.labelAnchor.begin(), l.labelAnchor.end(), anchor);
    std::copy(l.chestSize.begin(), l.chestSize.end(), chestSize);
    std::copy(l.prizeSize.begin(), l.prizeSize.end(), prizeSize);
    int16_t anim[2] = {l.anim[0], l.anim[1]};
    PictureArg& chest = chestPicture_;
    PictureArg& prize = prizePicture_;
    chest.Fill(l.chestPic);
    prize.Fill(l.prizePic);
    const qv_bool r =
        t_.GetBaoInfo(self_, places, centre, seats, anchor, anim, &chest.arg, chestSize, &prize.arg, prizeSize);
    for (int m = 0; m < 10; ++m) l.chestPos[m] = {places[2 * m], places[2 * m + 1]};
    for (int s = 0; s < 3; ++s) l.seatDest[s] = {seats[2 * s], seats[2 * s + 1]};
    std::copy(centre, centre + 2, l.centre.begin());
    std::copy(anchor, anchor + 2, l.labelAnchor.begin());
    std::copy(chestSize, chestSize + 2, l.chestSize.begin());
    std::copy(prizeSize, prizeSize + 2, l.prizeSize.begin());
    l.anim = {anim[0], anim[1]};
    l.chestPic = chest.Read();
    l.prizePic = prize.Read();
    return r != 0;
  }

  int16_t CheckSendBuff() override { return t_.CheckSendBuff(self_); }

  void GetSendBuff(PluginOutput& o) override {
    picture_.Fill(o.g_oPropOutPicture);
    TextArg text(o.g_sPropOutText);
    uint8_t frame[kFrameCapacity] = {};
    const auto frameLen = static_cast<int32_t>(std::min<size_t>(o.g_aPropOutFrame.size(), kFrameCapacity));
    std::copy_n(o.g_aPropOutFrame.begin(), frameLen, frame);
    QvPropBytes frameArg{frame, kFrameCapacity, frameLen};
    int32_t rect[kNumbersCapacity] = {}, style[kNumbersCapacity] = {};
    QvPropInts rectArg = Numbers(o.g_aPropOutRect, rect), styleArg = Numbers(o.g_aPropOutStyle, style);
    int16_t kind = o.g_iPropOutKind;

    t_.GetSendBuff(self_, &picture_.arg, &text.arg, &frameArg, &kind, &rectArg, &styleArg);

    o.g_iPropOutKind = kind;
    o.g_oPropOutPicture = picture_.Read();
    bool whole = text.Read(o.g_sPropOutText);
    whole &= ReadBytes(frameArg, o.g_aPropOutFrame);
    whole &= ReadNumbers(rectArg, o.g_aPropOutRect);
    whole &= ReadNumbers(styleArg, o.g_aPropOutStyle);
    if (!whole) o.g_iPropOutKind = -1;  // a value is absent: the output is dropped
  }

  int16_t GetScoreInfo(SeatExtraLines& sheet, SeatExtraValues& value, ChestSeatTexts& seatText) override {
    std::array<TextArg, 3> lines{TextArg(sheet[0]), TextArg(sheet[1]), TextArg(sheet[2])};
    std::array<TextArg, 6> texts{TextArg(seatText[0][0]), TextArg(seatText[0][1]), TextArg(seatText[0][2]),
                                 TextArg(seatText[1][0]), TextArg(seatText[1][1]), TextArg(seatText[1][2])};
    QvPropText lineArgs[3], textArgs[6];
    for (int i = 0; i < 3; ++i) lineArgs[i] = lines[i].arg;
    for (int i = 0; i < 6; ++i) textArgs[i] = texts[i].arg;
    double gold[3] = {value[0], value[1], value[2]};
    const int16_t r = t_.GetScoreInfo(self_, lineArgs, gold, textArgs);
    for (int i = 0; i < 3; ++i) {
      lines[i].arg.length = lineArgs[i].length;
      lines[i].Read(sheet[i]);
      value[i] = gold[i];
    }
    for (int i = 0; i < 6; ++i) {
      texts[i].arg.length = textArgs[i].length;
      texts[i].Read(seatText[i / 3][i % 3]);
    }
    return r;
  }

  void InitShowEnd() override { t_.InitShowEnd(self_); }
  void InitShowNext(bool newHand) override { t_.InitShowNext(self_, B(newHand)); }
  void ShowGif(int16_t which, bool show) override { t_.ShowGif(self_, which, B(show)); }
  void InitExit(int16_t& code) override { t_.InitExit(self_, &code); }
  void Rec_MSG(Frame& frame) override { t_.Rec_MSG(self_, frame.data()); }

  bool SetUserinfo(std::u16string& nickname, std::u16string& user, uint8_t& seatFlag, int16_t& seat, bool credit,
                   uint8_t& gender, std::u16string& extra, std::u16string& avatar) override {
    TextArg n(nickname), u(user), e(extra), a(avatar);
    const qv_bool r = t_.SetUserinfo(self_, &n.arg, &u.arg, &seatFlag, &seat, B(credit), &gender, &e.arg, &a.arg);
    n.Read(nickname);
    u.Read(user);
    e.Read(extra);
    a.Read(avatar);
    return r != 0;
  }

  void ClearUser(int16_t seat) override { t_.ClearUser(self_, seat); }
  void rec_state(int16_t kind, int16_t state, int16_t seat) override { t_.rec_state(self_, kind, B(state), seat); }
  void setbankstate(int16_t state) override { t_.setbankstate(self_, state); }
  void SetKeyDown(int16_t& keyCode) override { t_.SetKeyDown(self_, &keyCode); }
  bool ShowDravikVideo(int16_t pane, bool show, int16_t zero) override {
    return t_.ShowDravikVideo(self_, pane, B(show), zero) != 0;
  }
  void FixBuffPos() override { t_.FixBuffPos(self_); }
  void UpdataMyProp(bool flag) override { t_.UpdataMyProp(self_, B(flag)); }

 private:
  static QvPropInts Numbers(const std::vector<int32_t>& v, int32_t* room) {
    const auto n = static_cast<int32_t>(std::min<size_t>(v.size(), kNumbersCapacity));
    std::copy_n(v.begin(), n, room);
    return {room, kNumbersCapacity, n};
  }
  static bool ReadNumbers(const QvPropInts& a, std::vector<int32_t>& out) {
    if (a.length < 0 || a.length > a.capacity) {
      out.clear();
      return false;
    }
    out.assign(a.values, a.values + a.length);
    return true;
  }
  static bool ReadBytes(const QvPropBytes& a, std::vector<uint8_t>& out) {
    if (a.length < 0 || a.length > a.capacity) {
      out.clear();
      return false;
    }
    out.assign(a.bytes, a.bytes + a.length);
    return true;
  }

  std::unique_ptr<SharedLibrary> library_;  // kept open; null for a table linked in
  QvPropDllTable t_;
  QvPropObject* self_;
  // The output record's picture buffer, kept between fetches.
  PictureArg picture_{kPropOutPictureMaxSide};
  // The chest's and the prize's pictures, kept between layout queries (a
  // query comes with every seating): 4 MB each, asked of the system once.
  PictureArg chestPicture_, prizePicture_;
};

std::unique_ptr<PropDll> FromTable(std::unique_ptr<SharedLibrary> library, const QvPropDllTable* table,
                                   std::string* why) {
  auto fail = [&](const char* reason) -> std::unique_ptr<PropDll> {
    if (why) *why = reason;
    return nullptr;
  };
  if (!table) return fail("the entry gives no table");
  if (table->version != QV_PROP_ABI_VERSION) return fail("the table is of another version");
  if (table->size != sizeof(QvPropDllTable)) return fail("the table is of another size");
  if (!TableComplete(*table)) return fail("the table has a null member");
  QvPropObject* self = table->create();
  if (!self) return fail("the plug-in made no object");
  return std::make_unique<LoadedPropDll>(std::move(library), *table, self);
}

}  // namespace

std::unique_ptr<PropDll> PropDllFromTable(const QvPropDllTable* table, std::string* why) {
  return FromTable(nullptr, table, why);
}

std::unique_ptr<PropDll> LoadPropLibrary(const std::string& path, std::string* why) {
  if (!FileExists(path)) {
    if (why) *why = "no plug-in at " + path;
    return nullptr;
  }
  std::string error;
  auto library = SharedLibrary::Open(path, &error);
  if (!library) {
    if (why) *why = error;
    return nullptr;
  }
  auto entry = reinterpret_cast<QvPropEntry>(library->Symbol(QV_PROP_ENTRY_NAME));
  if (!entry) {
    if (why) *why = "no entry " QV_PROP_ENTRY_NAME;
    return nullptr;
  }
  return FromTable(std::move(library), entry(), why);
}

}  // namespace qv
