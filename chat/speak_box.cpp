// The speech bubbles: one shaped window per seat, fading in, holding, fading
// out and parked off the screen until the seat's next phrase.
#include <cmath>

#include "chat/chat.h"
#include "chat/chat_forms.h"
#include "chat/sound.h"
#include "core/client.h"
#include "core/main_form.h"
#include "platform/text/vb.h"

namespace qv {

namespace {

// Seats 0 to 2: "0speak", "1speak", "2speak".
std::u16string SeatTag(int16_t seat) { return std::u16string(1, static_cast<char16_t>(u'0' + seat)) + u"speak"; }

float SideTop(Client& c) {
  MainForm& t = c.forms.MainForm();
  return t.Top() + t.Pic1.Top() + t.Pic1.Height() * 0.11f + c.layout.g_dScaleY * 80;
}

float BubbleTop(Client& c, int16_t seat) {
  return seat == 0 ? c.forms.MainForm().Top() + c.layout.g_dScaleY * 8550 : SideTop(c);
}

constexpr Colour kBubbleKey = 0xFF00FF;    // the corner colour, cut away
constexpr Colour kBubbleFill = 0xF0FFFF;
constexpr Colour kBubbleEdge = 0x505050;

}  // namespace

Picture BubblePicture(int32_t width, int32_t height, int tailCorner) {
  std::vector<Colour> px(static_cast<size_t>(width) * height, kBubbleKey);
  const int bodyBottom = height * 4 / 5;
  const int r = std::min(14, std::min(width, bodyBottom) / 3);
  auto inBody = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= bodyBottom) return false;
    int cx = x < r ? r : x >= width - r ? width - r - 1 : x;
    int cy = y < r ? r : y >= bodyBottom - r ? bodyBottom - r - 1 : y;
    int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
  };
  // The tail: a triangle under the body, left for the own and left seats,
  // right for the right seat.
  const int tailX = tailCorner == 2 ? width * 3 / 4 : width / 4;
  auto inTail = [&](int x, int y) {
    if (y < bodyBottom - 1 || y >= height) return false;
    int depth = y - (bodyBottom - 1);
    int half = (height - bodyBottom) - depth;
    return std::abs(x - tailX) <= half / 2;
  };
  auto inside = [&](int x, int y) { return inBody(x, y) || inTail(x, y); };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!inside(x, y)) continue;
      bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      px[static_cast<size_t>(y) * width + x] = edge ? kBubbleEdge : kBubbleFill;
    }
  return Picture::WithPixels(width, height, std::move(px));
}

bool ShapeSpeakBox(Client& c, frmSpeakBox& w, int16_t seat, int32_t& keyColour) {
  if (c.desktop.FindByTag(SeatTag(seat))) return false;
  SkipOnError([&] {
    w.SetTag(SeatTag(seat));
    w.picSplash.SetAutoSize(true);
    w.picSplash.SetPicture(w.imgSpeakBox(seat).GetPicture());
    w.SetPicture(w.imgSpeakBox(seat).GetPicture());
  });
  SkipOnError([&] {
    w.picSplash.SetBorderStyle(0);
    w.Hide();
    w.SetWidth(w.picSplash.Width());
    w.SetHeight(w.picSplash.Height());
    w.SetAutoRedraw(true);
  });
  Region region;
  SkipOnError([&] {
    const int32_t rows = CInt(w.Height() / kTwipsPerPixel - 1);
    const int32_t cols = CInt(w.Width() / kTwipsPerPixel - 1);
    const Picture& pic = w.GetPicture();
    if (keyColour < 1) keyColour = static_cast<int32_t>(pic.Pixel(0, 0));
    const Colour key = static_cast<Colour>(keyColour);
    for (int32_t y = 0; y <= rows; ++y) {
      int32_t start = -1;
      for (int32_t x = 0; x <= cols; ++x) {
        Colour p = pic.Pixel(x, y);
        if (p != key && start == -1) start = x;
        if (start != -1 && (x >= cols || p == key)) {
          region.rects.push_back({start, y, x, y + 1});
          start = -1;
        }
      }
    }
  });
  SkipOnError([&] { c.desktop.SetWindowRgn(w.hWnd(), &region, true); });
  SkipOnError([&] { w.picSplash.SetPicture(Picture{}); });
  return true;
}

void PrepareSpeakBox(Client& c, int16_t seat) {
  if (seat < 0 || seat > 2) return;
  // A seat that has its bubble keeps it: the new window is never loaded.
  if (c.desktop.FindByTag(SeatTag(seat))) return;
  auto& w = static_cast<frmSpeakBox&>(c.desktop.Load(c.forms.NewSpeakBox()));
  int32_t key = 0;
  if (!ShapeSpeakBox(c, w, seat, key)) return;
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  SkipOnError([&] { w.labPhrase.SetCaption(u"  "); });
  SkipOnError([&] {
    MainForm& t = c.forms.MainForm();
    switch (seat) {
      case 0:
        w.SetLeft(-w.Width());
        w.labPhrase.Move(sx * 260, sy * 190);
        break;
      case 1:
        w.SetLeft(-w.Width() - sy * 400);
        w.labPhrase.Move(sx * 510, sy * 665);
        break;
      default:
        w.SetLeft(t.Left() + sx * 11175 - sy * 400);
        w.labPhrase.Move(sx * 430, sy * 705);
        break;
    }
    w.SetTop(BubbleTop(c, seat));
  });
  SkipOnError([&] { SetWindowTopmost(c, w, true); });
  SkipOnError([&] { w.Show(); });
}

void frmSpeakBox::showMe(int16_t seat, const std::u16string& phrase, int16_t p, int16_t in, int16_t out,
                         int16_t hold) {
  Client& c = client;
  MainForm& t = c.forms.MainForm();
  const float sx = c.layout.g_dScaleX;
  switch (seat) {
    case 0: SetLeft(t.Left() + sx * 1500); break;
    case 1: SetLeft(t.Left() + sx * 1050 - sx * 400); break;
    default: SetLeft(t.Left() + sx * 11175 - sx * 400); break;
  }
  SetTop(BubbleTop(c, seat));
  perc = p;
  fadeIn = in;
  fadeOut = out;
  showTime = hold;
  labPhrase.SetCaption(phrase);
  tmrFadeIn.SetEnabled(true);
  counter = 0;
}

void frmSpeakBox::tmrFadeIn_Timer() {
  counter = static_cast<int16_t>(counter + fadeIn);
  if (counter < perc) SetWindowAlpha(client, hWnd(), counter);
  if (counter > perc + showTime) {
    perc = static_cast<int16_t>(perc - fadeOut);
    SetWindowAlpha(client, hWnd(), perc);
    if (perc <= 1) {
      tmrFadeIn.SetEnabled(false);
      labPhrase.SetCaption(u"");
      SetLeft(-2 * Width());
    }
  }
}

}  // namespace qv
