#include "tools/gifpack/draw.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

namespace gifpack {

// Roles of the manifest:
//   card, card.joker, back          card faces (caption: rank and suit sign), jokers, the card back
//   button, button.hover, button.pressed   plates with their caption: lighter on hover,
//                                   darker and shifted down-right when pressed
//   speech.green, speech.blue, bubble.green, bubble.blue   speech pictures and bid bubbles
//   avatar, mark, panel, skin, plain
//   fan.N                           N card backs fanned out
//   arrow.up, arrow.down
//   anim.marker, anim.clock, anim.bomb, anim.lamp.green, anim.lamp.blue   animations
// Any other role draws a plain plate with the id.

std::u32string Utf8ToUtf32(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

bool Font::Load(const std::string& hexPath, const std::vector<char32_t>& wanted, std::string& error) {
  std::set<char32_t> want(wanted.begin(), wanted.end());
  std::ifstream in(hexPath);
  if (!in) {
    error = hexPath + ": cannot be read";
    return false;
  }
  std::string line;
  while (std::getline(in, line) && glyphs_.size() < want.size()) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    char32_t cp = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    if (!want.count(cp)) continue;
    std::string bits = line.substr(colon + 1);
    Glyph g;
    if (bits.size() == 32) {
      g.width = 8;
      for (int r = 0; r < 16; ++r) g.rows.push_back(static_cast<uint16_t>(std::stoul(bits.substr(r * 2, 2), nullptr, 16) << 8));
    } else if (bits.size() == 64) {
      g.width = 16;
      for (int r = 0; r < 16; ++r) g.rows.push_back(static_cast<uint16_t>(std::stoul(bits.substr(r * 4, 4), nullptr, 16)));
    } else {
      continue;
    }
    glyphs_[cp] = std::move(g);
  }
  for (char32_t cp : want)
    if (!glyphs_.count(cp)) {
      error = hexPath + ": no glyph for U+" + std::to_string(static_cast<uint32_t>(cp));
      return false;
    }
  return true;
}

int32_t Font::TextWidth(const std::u32string& text) const {
  int32_t w = 0;
  for (char32_t cp : text) {
    auto it = glyphs_.find(cp);
    if (it == glyphs_.end()) return 0;
    w += it->second.width;
  }
  return w;
}

void Font::Draw(Canvas& c, const std::u32string& text, int32_t x, int32_t y, Rgb colour) const {
  for (char32_t cp : text) {
    auto it = glyphs_.find(cp);
    if (it == glyphs_.end()) return;
    const Glyph& g = it->second;
    for (int r = 0; r < 16; ++r)
      for (int k = 0; k < g.width; ++k)
        if (g.rows[r] & (0x8000u >> k)) c.Set(x + k, y + r, colour);
    x += g.width;
  }
}

namespace {

constexpr Rgb kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xD01818;

// 3 x 5 digits, one row a byte, bit 2 the leftmost pixel.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// The id in small digits at the bottom right corner, on a pad of its own
// colour, where it fits.
void DrawId(Canvas& c, int32_t id, Rgb ink, Rgb pad) {
  std::string s = std::to_string(id);
  int32_t w = static_cast<int32_t>(s.size()) * 4 + 1, h = 7;
  if (c.width < w || c.height < h) return;
  int32_t x0 = c.width - w, y0 = c.height - h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) c.Set(x0 + x, y0 + y, pad);
  for (size_t i = 0; i < s.size(); ++i)
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 3; ++k)
        if (kDigits[s[i] - '0'][r] & (4 >> k)) c.Set(x0 + 1 + static_cast<int32_t>(i) * 4 + k, y0 + 1 + r, ink);
}

// The role's colour with the id in its low bits: red keeps 3, green 3 and
// blue 4 bits of the id, unique for ids below 1024.
Rgb Tinted(Rgb base, int32_t id) {
  uint32_t r = ((base >> 16) & 0xF8) | (id & 7);
  uint32_t g = ((base >> 8) & 0xF8) | ((id >> 3) & 7);
  uint32_t b = (base & 0xF0) | ((id >> 6) & 15);
  return (r << 16) | (g << 8) | b;
}

Rgb Shade(Rgb c, int delta) {
  auto ch = [&](int shift) {
    int v = static_cast<int>((c >> shift) & 0xFF) + delta;
    return static_cast<Rgb>(std::clamp(v, 0, 255)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

void FillRect(Canvas& c, int32_t x0, int32_t y0, int32_t w, int32_t h, Rgb col) {
  for (int32_t y = y0; y < y0 + h; ++y)
    for (int32_t x = x0; x < x0 + w; ++x) c.Set(x, y, col);
}

void Frame(Canvas& c, int32_t x0, int32_t y0, int32_t w, int32_t h, Rgb col) {
  for (int32_t x = x0; x < x0 + w; ++x) c.Set(x, y0, col), c.Set(x, y0 + h - 1, col);
  for (int32_t y = y0; y < y0 + h; ++y) c.Set(x0, y, col), c.Set(x0 + w - 1, y, col);
}

void FillEllipse(Canvas& c, Rgb col, int32_t inset) {
  double cx = (c.width - 1) / 2.0, cy = (c.height - 1) / 2.0;
  double rx = c.width / 2.0 - inset, ry = c.height / 2.0 - inset;
  if (rx <= 0 || ry <= 0) return;
  for (int32_t y = 0; y < c.height; ++y)
    for (int32_t x = 0; x < c.width; ++x) {
      double dx = (x - cx) / rx, dy = (y - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) c.Set(x, y, col);
    }
}

// Text centred, when it fits.
void Centred(Canvas& c, const Font& font, const std::u32string& text, Rgb col, int32_t dx = 0, int32_t dy = 0) {
  int32_t w = font.TextWidth(text);
  if (w == 0 || w > c.width || c.height < 16) return;
  font.Draw(c, text, (c.width - w) / 2 + dx, (c.height - 16) / 2 + dy, col);
}

void CardBack(Canvas& c, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  FillRect(c, x0, y0, w, h, 0x2040A0);
  for (int32_t y = y0 + 2; y < y0 + h - 2; ++y)
    for (int32_t x = x0 + 2; x < x0 + w - 2; ++x)
      if ((x + y) % 6 == 0 || (x - y + 600) % 6 == 0) c.Set(x, y, 0x6080E0);
  Frame(c, x0, y0, w, h, kWhite);
}

void DrawStill(Canvas& c, const ManifestEntry& e, const Font& font, int frame) {
  const std::string& role = e.role;
  std::u32string caption = Utf8ToUtf32(e.caption);
  Rgb bg = c.pixels.empty() ? 0 : c.pixels[0];
  if (role == "card" || role == "card.joker") {
    Frame(c, 0, 0, c.width, c.height, kBlack);
    bool red = caption.find(U'♥') != std::u32string::npos || caption.find(U'♦') != std::u32string::npos ||
               caption == U"大王";
    Rgb ink = red ? kRed : kBlack;
    font.Draw(c, caption, 4, 4, ink);
    Centred(c, font, caption, ink);
  } else if (role == "back") {
    CardBack(c, 0, 0, c.width, c.height);
  } else if (role.rfind("button", 0) == 0 || role == "mark" || role == "plain" || role == "panel") {
    bool pressed = role == "button.pressed";
    Frame(c, 0, 0, c.width, c.height, pressed ? Shade(bg, -60) : Shade(bg, 60));
    Frame(c, 1, 1, c.width - 2, c.height - 2, Shade(bg, pressed ? 30 : -30));
    Centred(c, font, caption, kWhite, pressed ? 1 : 0, pressed ? 1 : 0);
  } else if (role.rfind("speech.", 0) == 0 || role.rfind("bubble.", 0) == 0) {
    Rgb body = role.find("blue") != std::string::npos ? 0x3060D0 : 0x30A040;
    FillEllipse(c, Tinted(body, e.id), 1);
    Centred(c, font, caption, kWhite);
  } else if (role == "avatar") {
    FillEllipse(c, 0xF0C8A0, 6);
    Centred(c, font, caption, kBlack);
  } else if (role.rfind("fan.", 0) == 0) {
    int n = std::max(1, std::atoi(role.c_str() + 4));
    int32_t cw = std::max(4, c.width * 2 / 3), ch = std::max(4, c.height * 3 / 4);
    int32_t step = n > 1 ? (c.width - cw) / (n - 1) : 0;
    for (int k = 0; k < n; ++k) CardBack(c, k * step, (c.height - ch) / 2 + (k % 2), cw, ch);
  } else if (role == "arrow.up" || role == "arrow.down") {
    for (int32_t y = 1; y < c.height - 1; ++y) {
      int32_t row = role == "arrow.up" ? y : c.height - 1 - y;
      int32_t half = row * (c.width / 2) / std::max(1, c.height - 1);
      for (int32_t x = c.width / 2 - half; x <= c.width / 2 + half; ++x) c.Set(x, y, kWhite);
    }
  } else if (role == "skin") {
    for (int k = 0; k < 4; ++k) Frame(c, k, k, c.width - 2 * k, c.height - 2 * k, Shade(bg, 40 - 20 * k));
    FillRect(c, 4, 4, c.width - 8, 16, Shade(bg, 50));
  } else if (role.rfind("anim.", 0) == 0) {
    bool lamp = role.rfind("anim.lamp", 0) == 0;
    Rgb body = role == "anim.lamp.blue" ? 0x3060D0 : lamp ? 0x30A040 : role == "anim.bomb" ? 0x202020 : 0xC08020;
    FillEllipse(c, Tinted(body, e.id), 2 + (lamp ? (frame % 2) * 4 : 0));
    // A spot that goes round the picture, one step a frame.
    double a = 2 * 3.14159265358979 * frame / e.frames;
    int32_t sx = static_cast<int32_t>(c.width / 2 + std::cos(a) * c.width / 3);
    int32_t sy = static_cast<int32_t>(c.height / 2 + std::sin(a) * c.height / 3);
    FillRect(c, sx - 3, sy - 3, 6, 6, frame % 2 ? kRed : kWhite);
    if (role == "anim.clock") {
      std::u32string n = Utf8ToUtf32(std::to_string(e.frames - frame));
      Centred(c, font, n, kWhite);
    } else {
      Centred(c, font, caption, kWhite);
    }
  }
}

Rgb RoleColour(const std::string& role) {
  if (role == "card" || role == "card.joker") return 0xF8F8F0;
  if (role == "back") return 0x2040A0;
  if (role == "button") return 0x806020;
  if (role == "button.hover") return 0xB08840;
  if (role == "button.pressed") return 0x503810;
  if (role == "mark") return 0x20A040;
  if (role == "skin") return 0x404860;
  if (role == "panel") return 0x705030;
  if (role.rfind("fan.", 0) == 0 || role.rfind("speech.", 0) == 0 || role.rfind("bubble.", 0) == 0 ||
      role.rfind("anim.", 0) == 0 || role.rfind("arrow.", 0) == 0 || role == "avatar")
    return 0x186030;  // the table's green
  return 0x606060;
}

}  // namespace

std::vector<Canvas> DrawPicture(const ManifestEntry& e, const Font& font) {
  std::vector<Canvas> frames;
  Rgb bg = Tinted(RoleColour(e.role), e.id);
  for (int f = 0; f < e.frames; ++f) {
    Canvas c(e.width, e.height, bg);
    DrawStill(c, e, font, f);
    DrawId(c, e.id, kWhite, Tinted(0x101010, e.id));
    frames.push_back(std::move(c));
  }
  return frames;
}

}  // namespace gifpack
