// The generated picture set: which ids exist, that each embedded file is a
// real GIF of the manifest's size, frames, delay and loop, and that the
// generator refuses a faulty manifest.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "controls/anigif/gif_first_frame.h"
#include "core/client.h"
#include "core/main_form.h"
#include "platform/text/gbk.h"
#include "platform/ui/ui_controls.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"
#include "tools/gifpack/manifest.h"
#include "tools/gifpack/text.h"
#include "video/video.h"

namespace qv {
namespace {

std::vector<gifpack::ManifestEntry> Manifest() {
  std::vector<gifpack::ManifestEntry> entries;
  std::string error;
  EXPECT_TRUE(gifpack::ReadManifest(QV_PICTURE_MANIFEST, entries, error)) << error;
  return entries;
}

const std::set<int32_t> kAbsent = {180, 183, 186, 480, 483, 486, 533, 534};

template <size_t N>
void AddTable(std::set<int32_t>& ids, const std::array<std::u16string, N>& table) {
  for (const auto& e : table)
    if (!e.empty()) ids.insert(std::stoi(std::string(e.begin(), e.end())));
}

// Every id the picture tables give at either scale, and the ids the other
// parts of the table name by number.
std::set<int32_t> NamedIds() {
  std::set<int32_t> ids;
  for (float scale : {1.0f, 0.78125f}) {
    Client c;
    c.layout.g_dScaleX = c.layout.g_dScaleY = scale;
    FillPictureTables(c);
    const LayoutState& l = c.layout;
    AddTable(ids, l.g_aCardPicIds), AddTable(ids, l.g_aAnNiuPicIds), AddTable(ids, l.g_aAnNiuDownPicIds);
    AddTable(ids, l.g_aOperationPicIds), AddTable(ids, l.g_aJiaofenPicIds), AddTable(ids, l.g_aDialogButtonPicIds);
    AddTable(ids, l.g_aSpeakPicIds), AddTable(ids, l.g_aSkinPicIds), AddTable(ids, l.g_aAvatarPicIds);
    AddTable(ids, l.g_aPicIds280), AddTable(ids, l.g_aVideoPicIds), AddTable(ids, l.g_aVideoWindowPicIds);
    AddTable(ids, l.g_aPlayPicIdsA), AddTable(ids, l.g_aPlayPicIdsB);
  }
  // Animations, deal fans, ticker arrows, phrase buttons, storehouse, panel,
  // dialect button, reading chooser, and the album button's pair.
  for (int id : {196, 197, 198, 896, 201, 202, 203, 204, 600, 601, 876, 877, 533, 534}) ids.insert(id);
  for (int id = 852; id <= 859; ++id) ids.insert(id);
  for (int id = 890; id <= 895; ++id) ids.insert(id);
  for (int id = 410; id <= 413; ++id) ids.insert(id);
  for (int id = 516; id <= 523; ++id) ids.insert(id);
  for (int base : {356, 376})
    for (int off : {0, 3, 6, 9, 12}) ids.insert(base + off), ids.insert(base + off + 1);
  for (int id : kAbsent) ids.erase(id);
  return ids;
}

TEST(PicturePack, HoldsEveryNamedIdAndNoOther) {
  std::set<int32_t> manifest;
  for (const auto& e : Manifest()) manifest.insert(e.id);
  std::set<int32_t> named = NamedIds();
  EXPECT_EQ(named.size(), 357u);
  EXPECT_EQ(manifest, named);
  Client c;
  std::vector<int32_t> store = c.desktop.resources.Ids(u"GIF");
  EXPECT_EQ(std::set<int32_t>(store.begin(), store.end()), named);
  // Every client points at the same embedded bytes.
  Client other;
  EXPECT_EQ(c.desktop.resources.Data(u"GIF", 18).data(), other.desktop.resources.Data(u"GIF", 18).data());
}

TEST(PicturePack, AnAbsentIdLoadsNothing) {
  Client c;
  c.forms.MainForm();
  Image& target = c.forms.MainForm().AnNiu(0);
  ASSERT_TRUE(LoadResourcePicture(c, 151, u"GIF", target));
  const Picture before = target.GetPicture();
  std::vector<int32_t> ids(kAbsent.begin(), kAbsent.end());
  for (int32_t id : {0, 1, 2, 32, 48, -1, 355, 897, 32767}) ids.push_back(id);
  for (int32_t id : ids) {
    EXPECT_FALSE(LoadResourcePicture(c, id, u"GIF", target)) << id;
    EXPECT_EQ(target.GetPicture(), before) << id;
    EXPECT_EQ(target.Width(), 50) << id;
  }
  EXPECT_FALSE(LoadResourcePicture(c, u"", u"GIF", target));
  EXPECT_FALSE(LoadResourcePicture(c, 18, u"BMP", target));
  EXPECT_EQ(target.GetPicture(), before);
}

struct Decoded {
  int width = 0, height = 0, frames = 0;
  int delay = -1, loop = -1;
  bool frameOneHasTwoColours = false;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int n) {
  auto* span = static_cast<std::span<const uint8_t>*>(gif->UserData);
  int k = std::min<int>(n, static_cast<int>(span->size()));
  std::memcpy(out, span->data(), static_cast<size_t>(k));
  *span = span->subspan(static_cast<size_t>(k));
  return k;
}

bool Decode(std::span<const uint8_t> bytes, Decoded& d) {
  int err = 0;
  GifFileType* gif = DGifOpen(&bytes, ReadBytes, &err);
  if (!gif) return false;
  bool ok = DGifSlurp(gif) == GIF_OK;
  if (ok) {
    d.width = gif->SWidth;
    d.height = gif->SHeight;
    d.frames = gif->ImageCount;
    GraphicsControlBlock gcb;
    if (d.frames > 0 && DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) d.delay = gcb.DelayTime;
    const SavedImage& first = gif->SavedImages[0];
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
      const ExtensionBlock& b = first.ExtensionBlocks[i];
      const ExtensionBlock& next = first.ExtensionBlocks[i + 1];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1)
        d.loop = next.Bytes[1] | (next.Bytes[2] << 8);
    }
    const int n = first.ImageDesc.Width * first.ImageDesc.Height;
    for (int i = 1; i < n; ++i)
      if (first.RasterBits[i] != first.RasterBits[0]) d.frameOneHasTwoColours = true;
  }
  DGifCloseFile(gif, &err);
  return ok;
}

TEST(PicturePack, EveryFileDecodesToItsManifestLine) {
  Client c;
  // Pictures whose lines say the same (role, size, frames, caption) may be
  // alike, as a button and its twin are; lines that say something else draw
  // something else.
  std::set<std::string> distinct, lines;
  size_t total = 0;
  for (const auto& e : Manifest()) {
    lines.insert(e.role + "," + std::to_string(e.width) + "x" + std::to_string(e.height) + "," +
                 std::to_string(e.frames) + "," + e.caption);
    std::span<const uint8_t> bytes = c.desktop.resources.Data(u"GIF", e.id);
    ASSERT_FALSE(bytes.empty()) << e.id;
    total += bytes.size();
    distinct.insert(std::string(bytes.begin(), bytes.end()));
    Decoded d;
    ASSERT_TRUE(Decode(bytes, d)) << e.id;
    EXPECT_EQ(d.width, e.width) << e.id;
    EXPECT_EQ(d.height, e.height) << e.id;
    EXPECT_EQ(d.frames, e.frames) << e.id;
    EXPECT_TRUE(d.frameOneHasTwoColours) << e.id;
    if (e.frames > 1) {
      EXPECT_GE(e.frames, 2) << e.id;
      EXPECT_LE(e.frames, 6) << e.id;
      EXPECT_EQ(d.delay, e.delay) << e.id;
      EXPECT_EQ(d.loop, e.loop) << e.id;
    }
    // The client reads the same size from the data.
    auto p = c.desktop.resources.LoadPicture(u"GIF", e.id);
    ASSERT_TRUE(p) << e.id;
    EXPECT_EQ(p->width, e.width) << e.id;
    EXPECT_EQ(p->height, e.height) << e.id;
  }
  EXPECT_EQ(distinct.size(), lines.size());
  EXPECT_LT(total, 1u << 20);
}

TEST(PicturePack, SizesThatLayoutsDependOn) {
  struct Case {
    int id, width, height, frames;
  } cases[] = {
      {170, 62, 27, 1}, {175, 62, 26, 1}, {877, 59, 23, 1}, {280, 70, 29, 1}, {282, 70, 29, 1},
      {150, 50, 30, 1}, {152, 60, 30, 1}, {169, 60, 30, 1}, {178, 69, 23, 1}, {192, 54, 23, 1}, {491, 42, 18, 1},
      {516, 54, 13, 1}, {517, 54, 13, 1}, {520, 42, 10, 1}, {860, 81, 81, 1}, {876, 311, 39, 1}, {359, 124, 190, 1},
      {360, 108, 190, 1}, {379, 97, 149, 1}, {380, 86, 148, 1}, {570, 175, 138, 1}, {575, 339, 266, 1},
      {18, 90, 120, 1}, {353, 70, 94, 1}, {196, 48, 48, 4}, {198, 62, 58, 6}, {896, 225, 225, 5},
      {852, 65, 65, 2}, {859, 51, 51, 2},
  };
  std::map<int, gifpack::ManifestEntry> byId;
  for (const auto& e : Manifest()) byId[e.id] = e;
  for (const Case& k : cases) {
    ASSERT_TRUE(byId.count(k.id)) << k.id;
    EXPECT_EQ(byId[k.id].width, k.width) << k.id;
    EXPECT_EQ(byId[k.id].height, k.height) << k.id;
    EXPECT_EQ(byId[k.id].frames, k.frames) << k.id;
  }
}

// Every frame of a GIF as 0xRRGGBB colours, kClearPixel where transparent
// (the generator writes whole frames).
constexpr uint32_t kClearPixel = 0xFFFFFFFFu;
std::vector<std::vector<uint32_t>> DecodeFrames(std::span<const uint8_t> bytes, int& width) {
  std::vector<std::vector<uint32_t>> frames;
  int err = 0;
  GifFileType* gif = DGifOpen(&bytes, ReadBytes, &err);
  if (!gif) return frames;
  if (DGifSlurp(gif) == GIF_OK) {
    width = gif->SWidth;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& im = gif->SavedImages[i];
      const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
      GraphicsControlBlock gcb{};
      gcb.TransparentColor = NO_TRANSPARENT_COLOR;
      DGifSavedExtensionToGCB(gif, i, &gcb);
      if (!map || im.ImageDesc.Width != gif->SWidth || im.ImageDesc.Height != gif->SHeight) break;
      std::vector<uint32_t> px;
      for (int k = 0; k < gif->SWidth * gif->SHeight; ++k) {
        const int index = im.RasterBits[k];
        const GifColorType& col = map->Colors[index];
        px.push_back(index == gcb.TransparentColor ? kClearPixel
                                                   : (uint32_t{col.Red} << 16) | (uint32_t{col.Green} << 8) | col.Blue);
      }
      frames.push_back(std::move(px));
    }
  }
  DGifCloseFile(gif, &err);
  return frames;
}

// The turn clock's picture carries no digit: the countdown label's digits
// are the only ones on the clock. Where the label stands on the clock (as
// the layout places both, at either scale) every frame shows the same
// pixels of a plain face and its rim, never a digit's ink.
TEST(PicturePack, TheClockFaceCarriesNoDigitWhereTheCountdownStands) {
  Client c;
  int width = 0;
  const auto frames = DecodeFrames(c.desktop.resources.Data(u"GIF", 198), width);
  ASSERT_EQ(frames.size(), 6u);
  for (float scale : {1.0f, 0.78125f}) {
    Client laid;
    laid.layout.g_dScaleX = laid.layout.g_dScaleY = scale;
    laid.forms.MainForm().Pic1.SetWidth((scale == 1.0f ? 1024.0f : 800.0f) * kTwipsPerPixel);
    FillPictureTables(laid);
    LayoutSeatArea(laid);
    LayoutPlayArea(laid);
    const MainForm& t = laid.forms.MainForm();
    ASSERT_FALSE(t.Time_Img.Stretch());  // the picture stands at its own size
    const int x0 = static_cast<int>(std::floor(t.Number.Left() - t.Time_Img.Left()));
    const int y0 = static_cast<int>(std::floor(t.Number.Top() - t.Time_Img.Top()));
    const int x1 = std::min(width, static_cast<int>(std::ceil(t.Number.Left() + t.Number.Width() - t.Time_Img.Left())));
    const int y1 = static_cast<int>(std::ceil(t.Number.Top() + t.Number.Height() - t.Time_Img.Top()));
    ASSERT_LT(x0, x1);
    for (size_t f = 0; f < frames.size(); ++f) {
      std::set<uint32_t> colours;
      int differ = 0;
      for (int y = y0; y < y1 && static_cast<size_t>(y * width) < frames[f].size(); ++y)
        for (int x = x0; x < x1; ++x) {
          const size_t i = static_cast<size_t>(y) * width + x;
          if (frames[f][i] != kClearPixel) colours.insert(frames[f][i]);
          differ += frames[f][i] != frames[0][i];
        }
      EXPECT_LE(colours.size(), 2u) << scale << " frame " << f << ": more than the face and its rim";
      EXPECT_EQ(differ, 0) << scale << " frame " << f << " differs from the first under the countdown";
    }
  }
}

// Buttons and the other rounded plates stand on the felt, a dialog or the
// title bar: outside their rounded corners the picture is transparent, so
// what lies behind shows there, while the plate itself is opaque. Every
// picture of each role, in both manifests, the resources' and the designs'.
TEST(PicturePack, RoundedPlatesLetWhatLiesBehindShowAtTheirCorners) {
  Client c;
  std::vector<gifpack::ManifestEntry> designs;
  std::string error;
  ASSERT_TRUE(gifpack::ReadDesignManifest(QV_DESIGN_MANIFEST, designs, error)) << error;
  const std::set<std::string> roles = {"button", "button.hover", "button.pressed", "mark", "plate",
                                       "close", "close.pressed", "min", "min.hover", "min.pressed",
                                       "illegal", "hint"};
  std::map<std::string, int> seen;
  auto check = [&](const gifpack::ManifestEntry& e, std::span<const uint8_t> bytes, const std::string& label) {
    if (!roles.count(e.role)) return;
    ++seen[e.role];
    int width = 0;
    const auto frames = DecodeFrames(bytes, width);
    ASSERT_FALSE(frames.empty()) << label;
    const std::vector<uint32_t>& px = frames[0];
    const int height = static_cast<int>(px.size()) / width;
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * width + x]; };
    for (auto [x, y] : {std::pair{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}})
      EXPECT_EQ(at(x, y), kClearPixel) << label << " (" << e.role << "): an opaque corner at " << x << "," << y;
    EXPECT_NE(at(width / 2, height / 2), kClearPixel) << label << ": the plate is see-through in its middle";
    EXPECT_NE(at(width / 2, 0), kClearPixel) << label << ": the top edge is see-through";
  };
  for (const auto& e : Manifest()) check(e, c.desktop.resources.Data(u"GIF", e.id), std::to_string(e.id));
  for (const auto& e : designs) check(e, c.desktop.resources.DesignData(Utf8ToText(e.name)), e.name);
  for (const char* role : {"button", "button.hover", "button.pressed", "mark", "plate", "close", "min"})
    EXPECT_GT(seen[role], 0) << "no picture of role " << role;
}

// The caption's ink of a picture: its near-white pixels (the plates'
// colours and a glyph's soft edges over them stay below).
std::vector<bool> InkOf(const DecodedPicture& p) {
  std::vector<bool> ink;
  for (uint32_t px : p.argb)
    ink.push_back((px >> 24) == 0xFF && ((px >> 16) & 0xFF) >= 0xB0 && ((px >> 8) & 0xFF) >= 0xB0 && (px & 0xFF) >= 0xB0);
  return ink;
}

// How well the ink of a picture matches `sign` as the font draws it: the
// best share of common pixels (of the two masks' union) over the sizes a
// small plate can give it and every place in the picture.
double MatchOfSign(const gifpack::Font& font, const std::vector<bool>& ink, int32_t width, int32_t height,
                   char32_t sign) {
  const int inked = static_cast<int>(std::count(ink.begin(), ink.end(), true));
  double best = 0;
  for (int32_t px = 8; px <= 14; ++px)
    for (bool bold : {false, true}) {
      gifpack::Canvas glyph(px + 4, px + 4, 0x000000);
      font.Draw(glyph, std::u32string(1, sign), 0, 0, px, 0xFFFFFF, bold);
      std::vector<std::pair<int32_t, int32_t>> strokes;
      for (int32_t y = 0; y < glyph.height; ++y)
        for (int32_t x = 0; x < glyph.width; ++x)
          if ((glyph.At(x, y) & 0xFF) >= 0x99) strokes.emplace_back(x, y);
      for (int32_t dy = -glyph.height; dy <= height; ++dy)
        for (int32_t dx = -glyph.width; dx <= width; ++dx) {
          int both = 0;
          for (auto [gx, gy] : strokes) {
            const int32_t x = gx + dx, y = gy + dy;
            both += x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<size_t>(y) * width + x];
          }
          const int either = inked + static_cast<int>(strokes.size()) - both;
          if (either > 0) best = std::max(best, static_cast<double>(both) / either);
        }
    }
  return best;
}

// The own video pane's buttons as the laid-out table gives them their
// pictures (the album button keeps its design picture; the others take
// theirs at start-up): each shows the first sign of its caption in white on
// its plate, the way the generator writes a small plate's words, and no
// other button's sign.
TEST(PicturePack, TheOwnVideoPanesButtonsShowTheirSigns) {
  gifpack::Font font;
  std::string error;
  ASSERT_TRUE(font.Load(QV_PICTURE_FONT, error)) << error;
  struct Case {
    const char* label;
    int16_t button;
    char32_t sign;
  } cases[] = {
      {"album (像册)", 0, U'像'},
      {"enlarge (放大)", 1, U'放'},
      {"photo (拍照)", 2, U'拍'},
      {"close the video (关闭视频)", 3, U'关'},
  };
  for (float scale : {1.0f, 0.78125f}) {
    Client c;
    c.layout.g_dScaleX = c.layout.g_dScaleY = scale;
    FillPictureTables(c);
    LoadVideoButtonsAtRest(c);
    for (const Case& k : cases) {
      const std::string at = std::string(k.label) + " at " + std::to_string(scale);
      const Picture& p = c.forms.MainForm().ImCmd(k.button).GetPicture();
      auto face = DecodeGifFirstFrame(p.resourceId != 0 ? c.desktop.resources.Data(u"GIF", p.resourceId)
                                                        : c.desktop.resources.DesignData(p.designName));
      ASSERT_TRUE(face) << at;
      // The part the button shows: its picture's size from the top left.
      const int32_t w = std::min(face->width, p.width), h = std::min(face->height, p.height);
      DecodedPicture shown{w, h, {}};
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) shown.argb.push_back(face->argb[static_cast<size_t>(y) * face->width + x]);
      const std::vector<bool> ink = InkOf(shown);
      EXPECT_GE(std::count(ink.begin(), ink.end(), true), 12) << at << ": a blank plate";
      const double own = MatchOfSign(font, ink, w, h, k.sign);
      EXPECT_GT(own, 0.6) << at << ": the plate does not show its sign";
      for (const Case& other : cases) {
        if (other.sign == k.sign) continue;
        EXPECT_GT(own, MatchOfSign(font, ink, w, h, other.sign) + 0.15) << at << ": reads as well as " << other.label;
      }
    }
  }
}

TEST(PicturePack, AFaultyManifestFailsNamingItsLine) {
  struct Case {
    const char* label;
    std::string text;
    std::string error;  // the start of the message after the file name
  } cases[] = {
      {"a duplicate id", "# pictures\n3,card,90,120,1,0,0,3\n3,card,90,120,1,0,0,3\n", ":3: id 3 is listed twice"},
      {"no id", "3,card,90,120,1,0,0,x\n,card,90,120,1,0,0,y\n", ":2: the id is not"},
      {"an id that is no number", "3x,card,90,120,1,0,0,\n", ":1: the id is not"},
      {"a zero width", "3,card,0,120,1,0,0,\n", ":1: the size is not"},
      {"a zero height", "\n3,card,90,0,1,0,0,\n", ":2: the size is not"},
      {"no frames", "3,card,90,120,0,0,0,\n", ":1: frames is not"},
      {"a field short", "3,card,90,120,1,0\n", ":1: eight fields expected"},
      {"no role", "3,,90,120,1,0,0,\n", ":1: no role"},
      {"a negative delay", "3,anim,9,9,2,-1,0,\n", ":1: the delay is not"},
      {"nothing listed", "# only comments\n", ": no pictures"},
  };
  for (const Case& k : cases) {
    std::vector<gifpack::ManifestEntry> out;
    std::string error;
    EXPECT_FALSE(gifpack::ParseManifest(k.text, "pictures.csv", out, error)) << k.label;
    EXPECT_EQ(error.rfind("pictures.csv" + k.error, 0), 0u) << k.label << ": " << error;
  }
  // A caption may hold commas; comment lines and CRLF endings are fine.
  std::vector<gifpack::ManifestEntry> out;
  std::string error;
  ASSERT_TRUE(gifpack::ParseManifest("# x\r\n7,button,60,30,1,0,0,a,b\r\n", "m", out, error)) << error;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].caption, "a,b");
  EXPECT_EQ(out[0].line, 2);
}

TEST(PicturePack, TheGeneratorFailsTheBuildOnAFaultyManifest) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gifpack_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "bad.csv") << "3,card,90,120,1,0,0,3\n4,card,90,120,1,0,0,4\n4,card,90,120,1,0,0,4\n";
    std::ofstream(dir / "good.csv") << "3,card,90,120,1,0,0,3\xE2\x99\xA6\n150,button,50,30,1,0,0,\xE5\x8F\x91\n";
  }
  auto run = [&](const char* manifest, std::string& err) {
    std::string cmd = std::string(QV_GIFPACK_PROGRAM) + " " + (dir / manifest).string() + " " + QV_PICTURE_FONT +
                      " " + (dir / "out").string() + " 2>" + (dir / "err.txt").string() + " >/dev/null";
    int status = std::system(cmd.c_str());
    std::ifstream in(dir / "err.txt");
    err.assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string err;
  EXPECT_NE(run("bad.csv", err), 0);
  EXPECT_NE(err.find("bad.csv:3: id 4 is listed twice"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "picture_pack.cpp"));
  EXPECT_EQ(run("good.csv", err), 0) << err;
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "gif" / "150.gif"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "picture_pack.cpp"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv
