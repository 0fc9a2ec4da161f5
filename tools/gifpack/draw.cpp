#include "tools/gifpack/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "table/layout/dialog_faces.h"

namespace gifpack {

// Roles of the resource manifest:
//   card, card.joker, back          card faces (caption: rank and suit sign), jokers, the card back
//   button, button.hover, button.pressed   plates with their caption: lighter on hover,
//                                   darker and shifted down-right when pressed
//   speech.green, speech.blue, bubble.green, bubble.blue   speech pictures and bid bubbles
//   avatar, mark, panel, skin, plain
//   fan.N                           N card backs fanned out
//   arrow.up, arrow.down
//   anim.marker, anim.clock, anim.bomb, anim.lamp.green, anim.lamp.blue   animations (the
//                                   clock's face without digits: the countdown label shows them)
// Roles of the design manifest (caption lines split by "|"):
//   felt.green, felt.blue, felt.plain   the table's background in its colours
//   skin                            the title-bar skin: dark red and orange border, title band, light brown face
//   close, close.pressed, min, min.hover, min.pressed   title-bar buttons
//   icon, pointer                   the window icon, the hand pointer
//   dialog                          a framed dialog: title, then its words
//   settings                        the settings dialog: title, then one row title per row
//   panel.frame                     a framed panel with its title
//   panel.dark                      a framed panel with its title and a dark face, for white
//                                   words laid over it (the reading chooser's options)
//   illegal                         a notice plate with its words and a close mark
//   plate, hint, badge              a plate, a tooltip plate, a table badge with its word
//   deck, flying                    the deal's deck and its flying card
//   wild                            the frame around a wild card, with its mark
//   frame                           an empty frame (a web pane's place)
// Any other role draws a plain plate with its caption.

namespace {

constexpr Rgb kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xD01818, kGold = 0xF0C040;
constexpr Rgb kWood = 0x6A3A1A, kCream = 0xF6EBD2, kInk = 0x3A2410;

Rgb Shade(Rgb c, int delta) {
  auto ch = [&](int shift) {
    int v = static_cast<int>((c >> shift) & 0xFF) + delta;
    return static_cast<Rgb>(std::clamp(v, 0, 255)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

Rgb Mix(Rgb a, Rgb b, double t) {
  auto ch = [&](int s) {
    double v = ((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t;
    return static_cast<Rgb>(std::clamp(static_cast<int>(std::lround(v)), 0, 255)) << s;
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

// A rectangle with rounded corners, filled with a vertical gradient from
// `top` to `bottom` and edged with `edge`.
void RoundPlate(Canvas& c, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t r, Rgb top, Rgb bottom, Rgb edge) {
  r = std::min({r, w / 2, h / 2});
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int32_t dx = x < r ? r - x : x >= w - r ? x - (w - r - 1) : 0;
      int32_t dy = y < r ? r - y : y >= h - r ? y - (h - r - 1) : 0;
      double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
      if (d > r + 0.5) continue;
      bool rim = d > r - 0.5 || (dx == 0 && dy == 0 && (x == 0 || y == 0 || x == w - 1 || y == h - 1)) ||
                 (dx == 0 && (x == 0 || x == w - 1)) || (dy == 0 && (y == 0 || y == h - 1));
      c.Set(x0 + x, y0 + y, rim ? edge : Mix(top, bottom, h > 1 ? static_cast<double>(y) / (h - 1) : 0));
    }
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

std::string AsciiOf(const std::u32string& s) {
  std::string out;
  for (char32_t ch : s)
    if (ch < 0x80) out += static_cast<char>(ch);
  return out;
}

std::vector<std::u32string> Lines(const std::string& caption) {
  std::vector<std::u32string> out;
  std::u32string all = Utf8ToUtf32(caption), line;
  for (char32_t ch : all) {
    if (ch == U'|') {
      out.push_back(line);
      line.clear();
    } else {
      line += ch;
    }
  }
  out.push_back(line);
  return out;
}

// The largest size up to `px` (at least 9) at which the text fits `width`.
int32_t FitSize(const Font& f, const std::u32string& text, int32_t width, int32_t px) {
  while (px > 9 && f.TextWidth(text, px) > width) --px;
  return px;
}

// Text centred in the box (x0, y0, w, h), shrunk to fit its width.
void Centred(Canvas& c, const Font& f, const std::u32string& text, int32_t x0, int32_t y0, int32_t w, int32_t h,
             int32_t px, Rgb col, bool bold = false) {
  if (text.empty()) return;
  px = FitSize(f, text, w - 2, std::min(px, std::max(9, h)));
  // On a plate too small for its words, their first sign stands for them.
  const std::u32string shown = f.TextWidth(text, px) > w ? text.substr(0, 1) : text;
  px = FitSize(f, shown, w - 2, px);
  int32_t tw = f.TextWidth(shown, px);
  f.Draw(c, shown, x0 + (w - tw) / 2, y0 + (h - px) / 2, px, col, bold && px >= 12);
}

void CardBack(Canvas& c, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  RoundPlate(c, x0, y0, w, h, std::max(2, w / 12), kWhite, kWhite, 0x9A9A9A);
  int32_t m = std::max(2, w / 14);
  for (int32_t y = y0 + m; y < y0 + h - m; ++y)
    for (int32_t x = x0 + m; x < x0 + w - m; ++x) {
      bool line = (x - x0 + y - y0) % 7 == 0 || (x - x0 - (y - y0) + 700) % 7 == 0;
      c.Set(x, y, line ? 0x6A8CE8 : 0x1E3C9A);
    }
  Frame(c, x0 + m, y0 + m, w - 2 * m, h - 2 * m, 0xC8A040);
}

// A felt table: a soft light in the middle, darker towards the edges,
// dithered in few shades so that it packs small, with the table's rail.
void Felt(Canvas& c, Rgb centre, Rgb edge) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const double cx = c.width / 2.0, cy = c.height * 0.45;
  const double rx = c.width * 0.62, ry = c.height * 0.70;
  constexpr int kSteps = 12;
  for (int32_t y = 0; y < c.height; ++y)
    for (int32_t x = 0; x < c.width; ++x) {
      double dx = (x - cx) / rx, dy = (y - cy) / ry;
      double t = std::min(1.0, std::sqrt(dx * dx + dy * dy));
      double level = t * kSteps + (kBayer[y & 3][x & 3] + 0.5) / 16.0 - 0.5;
      int step = std::clamp(static_cast<int>(std::lround(level)), 0, kSteps);
      c.Set(x, y, Mix(centre, edge, static_cast<double>(step) / kSteps));
    }
  // A thin lighter line round the playing field.
  const double ex = c.width * 0.47, ey = c.height * 0.43, ecy = c.height * 0.47;
  for (int k = 0; k < 4 * (c.width + c.height); ++k) {
    double a = 2 * 3.14159265358979 * k / (4 * (c.width + c.height));
    c.Set(static_cast<int32_t>(cx + std::cos(a) * ex), static_cast<int32_t>(ecy + std::sin(a) * ey), Shade(centre, 26));
  }
  for (int k = 0; k < 3; ++k) Frame(c, k, k, c.width - 2 * k, c.height - 2 * k, Mix(kWood, edge, k / 3.0));
}

// A framed window face: wooden edge, a title band, a cream face. The dark
// face is green, edged as dark: white words laid over it stand out at 7:1
// or more on the face and 6:1 on the title band's wood.
void DialogFace(Canvas& c, const Font& f, const std::u32string& title, bool dark = false) {
  RoundPlate(c, 0, 0, c.width, c.height, 6, 0x8A5226, kWood, 0x3A1E0A);
  if (dark)
    RoundPlate(c, 4, 24, c.width - 8, c.height - 28, 4, 0x24603A, 0x103C22, 0x3A1E0A);
  else
    RoundPlate(c, 4, 24, c.width - 8, c.height - 28, 4, kCream, 0xE8D8B0, 0xB08850);
  Centred(c, f, title, 0, 2, c.width, 20, 14, kWhite, true);
}

void Hand(Canvas& c, Rgb fill) {
  // A pointing hand drawn on a 32-pixel grid, scaled to the canvas.
  static const char* kRows[] = {
      "......##........", ".....#..#.......", ".....#..#.......", ".....#..#.......",
      ".....#..###.....", ".....#..#..##...", "..##.#..#..#.##.", ".#..##..#..#.#.#",
      ".#...#........#.", "..#............#", "..#............#", "...#...........#",
      "...#..........#.", "....#.........#.", ".....#.......#..", ".....#########..",
  };
  double sx = 16.0 / c.width, sy = 16.0 / c.height;
  for (int32_t y = 0; y < c.height; ++y)
    for (int32_t x = 0; x < c.width; ++x) {
      int r = static_cast<int>(y * sy), k = static_cast<int>(x * sx);
      if (kRows[r][k] == '#') c.Set(x, y, kBlack);
    }
  // Fill the inside of the outline row by row.
  for (int32_t y = 0; y < c.height; ++y) {
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < c.width; ++x)
      if (c.At(x, y) == kBlack) (first < 0 ? first : last) = x, last = x;
    for (int32_t x = first + 1; first >= 0 && x < last; ++x)
      if (c.At(x, y) != kBlack) c.Set(x, y, fill);
  }
}

void DrawStill(Canvas& c, const ManifestEntry& e, const Tools& t, int frame) {
  const Font& font = t.font;
  const std::string& role = e.role;
  const std::vector<std::u32string> lines = Lines(e.caption);
  const std::u32string& caption = lines[0];
  if (role == "card" || role == "card.joker") {
    std::string element = CardElement(Utf8ToUtf32(e.caption));
    if (t.deck && t.deck->Has(element)) {
      c = t.deck->Render(element, c.width, c.height, kWhite);
      return;
    }
    RoundPlate(c, 0, 0, c.width, c.height, 4, kWhite, kWhite, 0x606060);
    bool red = caption.find(U'♥') != std::u32string::npos || caption.find(U'♦') != std::u32string::npos ||
               caption == U"大王";
    font.Draw(c, caption, 3, 3, 16, red ? kRed : kBlack, true);
  } else if (role == "back") {
    CardBack(c, 0, 0, c.width, c.height);
  } else if (role.rfind("button", 0) == 0) {
    bool pressed = role == "button.pressed", hover = role == "button.hover";
    Rgb top = hover ? 0xF2C65A : pressed ? 0x9A6A1C : 0xE0A838, bottom = hover ? 0xC88A20 : pressed ? 0x6A4410 : 0xA86C14;
    RoundPlate(c, 0, 0, c.width, c.height, 5, top, bottom, 0x4A2C08);
    int d = pressed ? 1 : 0;
    Centred(c, font, caption, d, d, c.width, c.height, 14, kWhite, true);
  } else if (role == "mark") {
    RoundPlate(c, 0, 0, c.width, c.height, 6, 0x40C060, 0x168034, 0x0A4018);
    Centred(c, font, caption, 0, 0, c.width, c.height, 16, kWhite, true);
  } else if (role.rfind("speech.", 0) == 0 || role.rfind("bubble.", 0) == 0 || role == "speech") {
    Rgb body = role.find("blue") != std::string::npos ? 0xDCE8FF : role == "speech" ? kWhite : 0xE2F6DA;
    Rgb edge = role.find("blue") != std::string::npos ? 0x2850A0 : 0x287A30;
    Canvas oval(c.width, c.height - c.height / 6, kClear);
    FillEllipse(oval, edge, 0);
    FillEllipse(oval, body, 2);
    for (int32_t y = 0; y < oval.height; ++y)
      for (int32_t x = 0; x < oval.width; ++x)
        if (oval.At(x, y) != kClear) c.Set(x, y, oval.At(x, y));
    for (int32_t y = oval.height - 3; y < c.height; ++y)  // the tail
      for (int32_t x = c.width / 4; x < c.width / 4 + (c.height - y) / 2; ++x) c.Set(x, y, body);
    Centred(c, font, caption, 4, 0, c.width - 8, oval.height, 16, 0x202020, true);
  } else if (role == "avatar") {
    // Twenty faces: the caption's number picks the shirt and the backdrop.
    static constexpr Rgb kShirts[] = {0x3060C0, 0xC04040, 0x40A050, 0x8050B0, 0xD08020};
    const int n = caption.size() > 1 ? std::atoi(AsciiOf(caption.substr(1)).c_str()) : e.id;
    FillEllipse(c, n > 5 ? 0x3A7A74 : 0x4A6A8A, 0);
    Rgb shirt = kShirts[n % 5];
    for (int32_t y = c.height * 2 / 3; y < c.height; ++y)
      for (int32_t x = c.width / 4; x < c.width * 3 / 4; ++x) c.Set(x, y, shirt);
    Canvas head(c.width / 2, c.height / 2, kClear);
    FillEllipse(head, 0xF0C8A0, 0);
    for (int32_t y = 0; y < head.height; ++y)
      for (int32_t x = 0; x < head.width; ++x)
        if (head.At(x, y) != kClear) c.Set(c.width / 4 + x, c.height / 6 + y, head.At(x, y));
    bool woman = !caption.empty() && caption[0] == U'w';
    FillRect(c, c.width / 4, c.height / 6, c.width / 2, c.height / 10, woman ? 0x804010 : 0x302010);
  } else if (role.rfind("fan.", 0) == 0) {
    int n = std::max(1, std::atoi(role.c_str() + 4));
    int32_t cw = std::max(4, c.width * 2 / 3), ch = std::max(4, c.height * 3 / 4);
    // Spread over the whole width, so that a tight fan still shows an edge
    // per card.
    for (int k = 0; k < n; ++k)
      CardBack(c, n > 1 ? static_cast<int32_t>(std::lround(k * (c.width - cw) / (n - 1.0))) : 0,
               (c.height - ch) / 2 + (k % 2), cw, ch);
  } else if (role == "arrow.up" || role == "arrow.down") {
    for (int32_t y = 1; y < c.height - 1; ++y) {
      int32_t row = role == "arrow.up" ? y : c.height - 1 - y;
      int32_t half = row * (c.width / 2) / std::max(1, c.height - 1);
      for (int32_t x = c.width / 2 - half; x <= c.width / 2 + half; ++x) c.Set(x, y, kWhite);
    }
  } else if (role == "skin") {
    for (int k = 0; k < 8; ++k) Frame(c, k, k, c.width - 2 * k, c.height - 2 * k, k < 4 ? 0x7A1010 : 0xE07818);
    FillRect(c, 8, 8, c.width - 16, 20, 0x7A1010);
    FillRect(c, 8, 28, c.width - 16, c.height - 36, 0xC8A070);
  } else if (role == "close" || role == "close.pressed") {
    Rgb body = role == "close" ? 0xF07820 : 0xB04C08;
    RoundPlate(c, 0, 0, c.width, c.height, 2, Shade(body, 30), body, Shade(body, -60));
    for (int32_t k = 4; k < c.width - 4; ++k)
      for (int d = 0; d < 2; ++d) c.Set(k + d, k, kWhite), c.Set(c.width - 1 - k - d, k, kWhite);
  } else if (role.rfind("min", 0) == 0) {
    Rgb body = role == "min.hover" ? 0x5090F0 : role == "min.pressed" ? 0x1840A0 : 0x2860D0;
    RoundPlate(c, 0, 0, c.width, c.height, 2, Shade(body, 30), body, Shade(body, -60));
    FillRect(c, 4, c.height - 6, c.width - 8, 2, kWhite);
  } else if (role == "icon") {
    RoundPlate(c, 0, 0, c.width, c.height, 4, 0x2C8A44, 0x14502A, 0x0A2A14);
    RoundPlate(c, c.width / 4, c.height / 8, c.width / 2, c.height * 3 / 4, 3, kWhite, kWhite, kBlack);
    Centred(c, font, caption, c.width / 4, c.height / 8, c.width / 2, c.height * 3 / 4, c.height / 2, kRed, true);
  } else if (role == "pointer") {
    Hand(c, kWhite);
  } else if (role.rfind("felt.", 0) == 0) {
    if (role == "felt.blue") Felt(c, 0x2A64B4, 0x0C2A5C);
    else if (role == "felt.plain") Felt(c, 0x208040, 0x208040);
    else Felt(c, 0x24904A, 0x0C4620);
  } else if (role == "dialog" || role == "settings" || role == "panel.frame" || role == "panel.dark") {
    DialogFace(c, font, caption, role == "panel.dark");
    if (role == "settings") {
      // One row title per row, beside its button.
      for (size_t i = 1; i < lines.size(); ++i) {
        int32_t top = qv::dialog_face::SettingsRowTop(static_cast<int32_t>(i - 1));
        font.Draw(c, lines[i], 22, top + 7, 16, kInk, true);
        Frame(c, 14, top + 34, c.width - 28, 1, 0xC8A878);
      }
    } else {
      // The words in the upper part of the face; the lower part is left to
      // the dialog's buttons.
      int32_t n = static_cast<int32_t>(lines.size()) - 1;
      int32_t top = qv::dialog_face::kTitleBand, room = c.height - top - qv::dialog_face::kButtonBand;
      for (int32_t i = 0; i < n; ++i)
        Centred(c, font, lines[static_cast<size_t>(i) + 1], 12, top + room * i / std::max(1, n), c.width - 24,
                room / std::max(1, n), 16, kInk, true);
    }
  } else if (role == "illegal") {
    RoundPlate(c, 0, 0, c.width, c.height, 6, 0xFFF2C0, 0xF0D890, 0x9A6A1C);
    Centred(c, font, caption, 6, 0, c.width - 24, c.height, 18, 0xB01010, true);
    RoundPlate(c, c.width - 17, 1, 16, 16, 3, 0xF07820, 0xB04C08, 0x6A2A00);
    for (int32_t k = 4; k < 12; ++k) c.Set(c.width - 17 + k, 1 + k, kWhite), c.Set(c.width - 17 + 15 - k, 1 + k, kWhite);
  } else if (role == "plate") {
    RoundPlate(c, 0, 0, c.width, c.height, 5, 0xE0A838, 0xA86C14, 0x4A2C08);
    Centred(c, font, caption, 0, 0, c.width, c.height, 16, kWhite, true);
  } else if (role == "hint") {
    RoundPlate(c, 0, 0, c.width, c.height, 3, 0xFFF8D0, 0xF4E6A8, 0x9A7A30);
    Centred(c, font, caption, 0, 0, c.width, c.height, 13, kInk);
  } else if (role == "badge") {
    RoundPlate(c, 0, 0, c.width, c.height, c.height / 3, 0x7A2A10, 0x4A1404, kGold);
    Centred(c, font, caption, 2, 0, c.width * 2 / 5, c.height, 16, kGold, true);
  } else if (role == "deck") {
    for (int k = 5; k >= 0; --k) CardBack(c, k, k, c.width - 6, c.height - 6);
  } else if (role == "flying") {
    CardBack(c, 0, 0, c.width, c.height);
  } else if (role == "wild") {
    for (int k = 0; k < 3; ++k) Frame(c, k, k, c.width - 2 * k, c.height - 2 * k, k == 1 ? kGold : 0xA06800);
    // The wild mark, a star in the lower left corner, inside the strip that
    // an overlapped card leaves visible.
    const int32_t r = std::max(4, c.width / 10), cx = 3 + r, cy = c.height - 4 - r;
    for (int32_t y = -r; y <= r; ++y)
      for (int32_t x = -r; x <= r; ++x) {
        double a = std::atan2(y, x), d = std::sqrt(x * x + y * y);
        double lim = r * (0.5 + 0.5 * std::pow(std::abs(std::cos(2.5 * (a + 3.14159265358979 / 2))), 3));
        if (d <= lim) c.Set(cx + x, cy + y, d > lim - 1.2 ? 0xA06800 : kGold);
      }
  } else if (role == "frame") {
    for (int k = 0; k < 2; ++k) Frame(c, k, k, c.width - 2 * k, c.height - 2 * k, k == 0 ? 0x3A1E0A : kGold);
  } else if (role == "anim.clock") {
    // The turn clock: an alarm clock whose plain dial carries no digits
    // (the countdown's label stands on it), two bells on top and a hammer
    // that swings between them, one step a frame. The dial lies where the
    // table puts the digits on the picture (the label at 26, 26, 27 x 24;
    // at 25.8, 24.2, 21 x 22 on the small table, whose clock shows only the
    // picture's first 54 x 51 pixels).
    auto at = [&](double x, double y) {
      return std::pair{static_cast<int32_t>(std::lround(x * c.width / 62)),
                       static_cast<int32_t>(std::lround(y * c.height / 58))};
    };
    const auto [x0, y0] = at(16, 15);
    const auto [x1, y1] = at(54, 51);
    const Rgb rim = 0xC08020, dial = 0xFFF2D0;
    for (const auto& [bx, by] : {at(21, 12), at(49, 12)})
      for (int32_t y = by - 5; y <= by + 5; ++y)
        for (int32_t x = bx - 5; x <= bx + 5; ++x)
          if ((x - bx) * (x - bx) + (y - by) * (y - by) <= 25) c.Set(x, y, rim);
    const int32_t r = 6;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) {
        const int32_t dx = std::max({x0 + r - x, x - (x1 - 1 - r), 0}), dy = std::max({y0 + r - y, y - (y1 - 1 - r), 0});
        const int32_t d2 = dx * dx + dy * dy;
        if (d2 > r * r) continue;
        const bool edge = d2 > (r - 2) * (r - 2) || x < x0 + 2 || x >= x1 - 2 || y < y0 + 2 || y >= y1 - 2;
        c.Set(x, y, edge ? rim : dial);
      }
    const double pi = 3.14159265358979;
    const auto [hx, hy] = at(35 + 9 * std::sin(2 * pi * frame / e.frames), 8);
    FillRect(c, hx - 2, hy - 2, 4, 4, frame % 2 ? kRed : kWhite);
  } else if (role.rfind("anim.", 0) == 0) {
    bool lamp = role.rfind("anim.lamp", 0) == 0;
    Rgb body = role == "anim.lamp.blue" ? 0x3060D0 : lamp ? 0x30A040 : role == "anim.bomb" ? 0x202020 : 0xC08020;
    FillEllipse(c, body, 2 + (lamp ? (frame % 2) * 4 : 0));
    // A spot that goes round the picture, one step a frame.
    double a = 2 * 3.14159265358979 * frame / e.frames;
    int32_t sx = static_cast<int32_t>(c.width / 2 + std::cos(a) * c.width / 3);
    int32_t sy = static_cast<int32_t>(c.height / 2 + std::sin(a) * c.height / 3);
    FillRect(c, sx - 3, sy - 3, 6, 6, frame % 2 ? kRed : kWhite);
    Centred(c, font, caption, 0, 0, c.width, c.height, 16, kWhite, true);
  } else {
    // panel, plain and anything else: a plate with its caption.
    RoundPlate(c, 0, 0, c.width, c.height, 4, 0x8A5A2A, 0x5A3414, 0x2A1404);
    Centred(c, font, caption, 0, 0, c.width, c.height, 16, kWhite, true);
  }
}

// 3 x 5 digits, one row a byte, bit 2 the leftmost pixel.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// The id in small digits at the bottom right corner, where it fits (only
// with the generator's --ids, for those who debug the picture set).
void DrawId(Canvas& c, int32_t id) {
  std::string s = std::to_string(id);
  int32_t w = static_cast<int32_t>(s.size()) * 4 + 1, h = 7;
  if (c.width < w || c.height < h) return;
  int32_t x0 = c.width - w, y0 = c.height - h;
  FillRect(c, x0, y0, w, h, 0x101010);
  for (size_t i = 0; i < s.size(); ++i)
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 3; ++k)
        if (kDigits[s[i] - '0'][r] & (4 >> k)) c.Set(x0 + 1 + static_cast<int32_t>(i) * 4 + k, y0 + 1 + r, kWhite);
}

// Pictures that stand on the table (or on a dialog, or the title bar) and
// let it show through around them: among them every plate with rounded
// corners, the buttons first.
bool SeeThrough(const std::string& role) {
  for (const char* p : {"fan.", "speech", "bubble.", "anim.", "arrow.", "avatar", "pointer", "wild", "frame", "badge",
                        "button", "mark", "plate", "close", "min", "illegal", "hint"})
    if (role.rfind(p, 0) == 0) return true;
  return false;
}

}  // namespace

std::vector<Canvas> DrawPicture(const ManifestEntry& e, const Tools& t) {
  std::vector<Canvas> frames;
  for (int f = 0; f < e.frames; ++f) {
    Canvas c(e.width, e.height, SeeThrough(e.role) ? kClear : 0x606060);
    DrawStill(c, e, t, f);
    if (t.ids) DrawId(c, e.id != 0 ? e.id : static_cast<int32_t>(e.line));
    frames.push_back(std::move(c));
  }
  return frames;
}

}  // namespace gifpack
