#include "platform/display/display_scene.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/web_browser.h"

namespace qv {

uint32_t ResolveColour(Colour c) {
  if (c & 0x80000000u) {
    switch (c & 0xFF) {
      case 0x05: return 0xFFFFFF;  // window
      case 0x08: return 0x000000;  // window text
      case 0x0D: return 0x0078D7;  // highlight
      case 0x0E: return 0xFFFFFF;  // highlight text
      case 0x10: return 0xA0A0A0;  // button shadow
      case 0x12: return 0x000000;  // button text
      default: return 0xF0F0F0;    // button face and the rest
    }
  }
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

namespace {

int32_t Px(float v) {
  if (!(v == v)) return 0;  // NaN
  double r = std::floor(static_cast<double>(v) + 0.5);
  return static_cast<int32_t>(std::clamp(r, -1.0e6, 1.0e6));
}

RectPx Intersect(const RectPx& a, const RectPx& b) {
  RectPx r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool Empty(const RectPx& r) { return r.right <= r.left || r.bottom <= r.top; }

RectPx ControlRect(const Control& c) {
  int32_t l = Px(c.AbsLeftPx()), t = Px(c.AbsTopPx());
  int32_t w = std::clamp(Px(c.WidthPx()), 0, kMaxDisplayExtent);
  int32_t h = std::clamp(Px(c.HeightPx()), 0, kMaxDisplayExtent);
  return {l, t, l + w, t + h};
}

class Builder {
 public:
  Builder(const HostPainters& painters, std::vector<DrawStep>& out) : painters_(painters), out_(out) {}

  void Fill(const RectPx& r, const RectPx& clip, uint32_t colour) { Plain(DrawStep::Kind::Fill, r, clip, colour); }
  void Frame(const RectPx& r, const RectPx& clip, uint32_t colour) { Plain(DrawStep::Kind::Frame, r, clip, colour); }

  void Pic(const Picture& p, const RectPx& r, const RectPx& src, const RectPx& clip) {
    if (p.IsNothing() || Empty(r) || Empty(src)) return;
    DrawStep s;
    s.kind = DrawStep::Kind::Picture;
    s.rect = r;
    s.clip = clip;
    s.picture = p;
    s.src = src;
    out_.push_back(std::move(s));
  }

  void Text(std::u16string text, const Font& font, uint32_t colour, const RectPx& r, const RectPx& clip,
            int16_t alignment, bool wrap, bool columns = false) {
    DrawStep s;
    s.kind = DrawStep::Kind::Text;
    s.rect = r;
    s.clip = clip;
    s.colour = colour;
    s.text = std::move(text);
    s.font = font;
    s.alignment = alignment;
    s.wrap = wrap;
    s.columns = columns;
    out_.push_back(std::move(s));
  }

  // The children of `box`, back to front, clipped to `clip`.
  void Children(const Container& box, const RectPx& clip) {
    for (const Control* c : box.Children().BackToFront()) {
      if (!c->Visible()) continue;
      RectPx r = ControlRect(*c);
      RectPx cc = Intersect(r, clip);
      if (Empty(cc)) continue;
      One(*c, r, cc);
    }
  }

 private:
  // A step of one colour over `r` (filled, or its outline).
  void Plain(DrawStep::Kind kind, const RectPx& r, const RectPx& clip, uint32_t colour) {
    DrawStep s;
    s.kind = kind;
    s.rect = r;
    s.clip = clip;
    s.colour = colour;
    out_.push_back(std::move(s));
  }

  void One(const Control& c, const RectPx& r, const RectPx& clip) {
    switch (c.Kind()) {
      case ControlKind::Image: {
        const auto& im = static_cast<const Image&>(c);
        const Picture& p = im.GetPicture();
        RectPx dst = im.Stretch() ? r : RectPx{r.left, r.top, r.left + p.width, r.top + p.height};
        Pic(p, dst, {0, 0, p.width, p.height}, clip);
        if (im.BorderStyle() != 0) Frame(r, clip, 0x000000);
        break;
      }
      case ControlKind::Label: {
        const auto& l = static_cast<const Label&>(c);
        if (l.BackStyle() == vbOpaque) Fill(r, clip, ResolveColour(l.BackColor()));
        // An auto-sized label is one line in columns, as it measured itself.
        if (!l.Caption().empty())
          Text(l.Caption(), l.GetFont(), ResolveColour(l.ForeColor()), r, clip, l.Alignment(), !l.AutoSize(),
               l.AutoSize());
        break;
      }
      case ControlKind::PictureBox: {
        const auto& b = static_cast<const PictureBox&>(c);
        Fill(r, clip, ResolveColour(b.style.backColor));
        const Picture& p = b.GetPicture();
        Pic(p, {r.left, r.top, r.left + p.width, r.top + p.height}, {0, 0, p.width, p.height}, clip);
        Children(b, clip);
        if (b.BorderStyle() != 0) Frame(r, clip, 0x696969);
        break;
      }
      case ControlKind::ListBox: {
        const auto& lb = static_cast<const ListBox&>(c);
        Fill(r, clip, ResolveColour(lb.style.backColor));
        // Rows from the top index at the font's row height, inside the frame
        // and left of the scroll bar; the box cuts what does not fit.
        const int32_t line = lb.RowHeight();
        const bool bar = lb.HasScrollBar();
        const RectPx inside = Intersect({r.left + 1, r.top + 1, r.right - 1 - (bar ? kScrollBarPx : 0), r.bottom - 1}, clip);
        int32_t y = r.top + 1;
        const auto& items = lb.Items();
        for (size_t i = static_cast<size_t>(std::max<int16_t>(lb.TopIndex(), 0)); i < items.size() && y < r.bottom - 1;
             ++i, y += line) {
          RectPx row{r.left + 1, y, inside.right, y + line};
          bool selected = static_cast<int>(i) == lb.ListIndex();
          if (selected) Fill(row, inside, ResolveColour(0x8000000D));
          Text(items[i], lb.GetFont(), selected ? 0xFFFFFF : ResolveColour(lb.ForeColor()),
               {row.left + 2, row.top, row.right, row.bottom}, Intersect(row, inside), vbLeftJustify, false, true);
        }
        if (bar) {
          ListBox::BarPlace b = lb.ScrollBar();
          auto at = [&](const RectPx& p) { return RectPx{r.left + p.left, r.top + p.top, r.left + p.right, r.top + p.bottom}; };
          Fill(at(b.track), clip, 0xE6E6E6);
          Fill(at(b.thumb), clip, 0xA8A8A8);
          Frame(at(b.thumb), clip, 0x888888);
        }
        Frame(r, clip, 0x7A7A7A);
        break;
      }
      case ControlKind::TextBox: {
        const auto& tb = static_cast<const TextBox&>(c);
        Fill(r, clip, ResolveColour(tb.style.backColor));
        DrawStep s;
        s.kind = DrawStep::Kind::Text;
        s.rect = {r.left + kTextBoxMarginXPx, r.top + kTextBoxMarginYPx, r.right - kTextBoxMarginXPx,
                  r.bottom - kTextBoxMarginYPx};
        s.clip = Intersect(s.rect, clip);
        s.colour = ResolveColour(tb.ForeColor());
        // A one-line box shows its text from where it scrolled to.
        const int32_t from = tb.MultiLine() ? 0 : std::clamp<int32_t>(tb.ScrollStart(), 0, static_cast<int32_t>(tb.Text().size()));
        s.text = tb.Text().substr(static_cast<size_t>(from));
        s.font = tb.GetFont();
        s.alignment = tb.Alignment();
        s.wrap = tb.MultiLine();
        s.columns = true;
        const int32_t selEnd = std::max(tb.SelStart() + tb.SelLength() - from, 0);
        s.selStart = std::max(tb.SelStart() - from, 0);
        s.selLength = selEnd - s.selStart;
        const Window& w = tb.window();
        s.caret = w.ActiveControl() == &tb && w.desktop().ActiveWindow() == &w && !tb.Locked();
        out_.push_back(std::move(s));
        Frame(r, clip, 0x7A7A7A);
        break;
      }
      case ControlKind::WebBrowser: {
        // The engine's page when the display has one, else the address.
        if (auto page = Painted(c); page && page->HasPixels()) {
          Pic(*page, {r.left, r.top, r.left + page->width, r.top + page->height}, {0, 0, page->width, page->height},
              Intersect(r, clip));
          break;
        }
        Fill(r, clip, 0xFFFFFF);
        if (const auto* wb = dynamic_cast<const WebBrowser*>(&c))
          Text(wb->LocationURL(), Font{}, 0x404040, {r.left + 4, r.top + 4, r.right - 4, r.bottom - 4}, clip,
               vbLeftJustify, true);
        Frame(r, clip, 0xA0A0A0);
        break;
      }
      default: {  // animated pictures and the video panes
        std::optional<Picture> frame = Painted(c);
        if (frame && frame->HasPixels()) {
          // A video display fills its place with the frame, whatever the
          // camera's size; an animated picture keeps its own size.
          const bool fill = c.Kind() == ControlKind::VideoDisplay;
          const size_t before = out_.size();
          Pic(*frame, fill ? r : RectPx{r.left, r.top, r.left + frame->width, r.top + frame->height},
              {0, 0, frame->width, frame->height}, clip);
          if (c.Kind() != ControlKind::AnimatedPicture && out_.size() > before) out_.back().frameOf = &c;
        } else if (c.Kind() != ControlKind::AnimatedPicture) {
          // A video place with nothing to show yet.
          Fill(r, clip, 0x202020);
          Frame(r, clip, 0x606060);
        }
        break;
      }
    }
  }

  std::optional<Picture> Painted(const Control& c) const {
    auto it = painters_.find(c.Kind());
    if (it == painters_.end() || !it->second) return std::nullopt;
    return it->second(c);
  }

  const HostPainters& painters_;
  std::vector<DrawStep>& out_;
};

RectPx WindowBoundsPx(const Window& w) {
  int32_t l = Px(w.Left() / kTwipsPerPixel), t = Px(w.Top() / kTwipsPerPixel);
  int32_t wd = std::clamp(Px(w.Width() / kTwipsPerPixel), 1, kMaxDisplayExtent);
  int32_t ht = std::clamp(Px(w.Height() / kTwipsPerPixel), 1, kMaxDisplayExtent);
  return {l, t, l + wd, t + ht};
}

}  // namespace

std::vector<DrawStep> BuildWindowSteps(const Window& w, const HostPainters& painters) {
  std::vector<DrawStep> steps;
  Builder b(painters, steps);
  RectPx bounds = WindowBoundsPx(w);
  RectPx all{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
  b.Fill(all, all, ResolveColour(w.BackColor()));
  const Picture& p = w.GetPicture();
  b.Pic(p, {0, 0, p.width, p.height}, {0, 0, p.width, p.height}, all);
  float u = w.UnitsPerPixel();
  for (const PaintCall& pc : w.PaintCalls()) {
    RectPx dst{Px(pc.x / u), Px(pc.y / u), Px((pc.x + pc.width) / u), Px((pc.y + pc.height) / u)};
    RectPx src{Px(pc.srcX / u), Px(pc.srcY / u), Px((pc.srcX + pc.srcWidth) / u), Px((pc.srcY + pc.srcHeight) / u)};
    b.Pic(pc.picture, dst, src, all);
  }
  b.Children(w, all);
  return steps;
}

std::vector<WindowScene> BuildScene(const Desktop& desktop, const HostPainters& painters) {
  std::vector<WindowScene> scene;
  std::vector<int32_t> order = desktop.StackingOrder();  // frontmost first
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Window* w = desktop.Find(*it);
    if (!w || !w->IsLoaded() || !w->Visible()) continue;
    WindowScene s;
    s.hWnd = w->hWnd();
    s.caption = w->Caption();
    s.bounds = WindowBoundsPx(*w);
    s.minimised = w->WindowState() == vbMinimized;
    s.topmost = w->Topmost();
    s.alpha = std::clamp(w->Alpha(), 0, 255);
    if (int32_t main = desktop.MainWindow(); main != w->hWnd()) s.owner = main;
    if (const Region* r = w->WindowRegion()) s.region = *r;
    if (!s.minimised) s.steps = BuildWindowSteps(*w, painters);
    scene.push_back(std::move(s));
  }
  return scene;
}

}  // namespace qv
