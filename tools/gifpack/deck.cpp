#include "tools/gifpack/deck.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace gifpack {

struct Deck::Impl {
  RsvgHandle* handle = nullptr;
};

Deck::Deck() : impl_(std::make_unique<Impl>()) {}

Deck::~Deck() {
  if (impl_->handle) g_object_unref(impl_->handle);
}

bool Deck::Load(const std::string& path, std::string& error) {
  GError* err = nullptr;
  GFile* file = g_file_new_for_path(path.c_str());
  impl_->handle = rsvg_handle_new_from_gfile_sync(file, RSVG_HANDLE_FLAGS_NONE, nullptr, &err);
  g_object_unref(file);
  if (!impl_->handle) {
    error = path + ": " + (err ? err->message : "no SVG");
    if (err) g_error_free(err);
    return false;
  }
  rsvg_handle_set_dpi(impl_->handle, 96.0);
  return true;
}

bool Deck::Has(const std::string& elementId) const {
  return impl_->handle && !elementId.empty() && rsvg_handle_has_sub(impl_->handle, ("#" + elementId).c_str());
}

Canvas Deck::Render(const std::string& elementId, int32_t width, int32_t height, Rgb paper) const {
  Canvas out(width, height, paper);
  if (!Has(elementId)) return out;
  const std::string id = "#" + elementId;
  RsvgRectangle ink{}, logical{};
  if (!rsvg_handle_get_geometry_for_element(impl_->handle, id.c_str(), &ink, &logical, nullptr) || ink.width <= 0 ||
      ink.height <= 0)
    return out;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  // The element's own box stretched to the whole picture (the deck's
  // cards are a little narrower than the table's 3:4).
  cairo_scale(cr, width / ink.width, height / ink.height);
  RsvgRectangle viewport{0, 0, ink.width, ink.height};
  rsvg_handle_render_element(impl_->handle, cr, id.c_str(), &viewport, nullptr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t p = row[x];  // premultiplied ARGB
      uint32_t a = p >> 24;
      auto ch = [&](int s) {
        uint32_t v = ((p >> s) & 0xFF) + (((paper >> s) & 0xFF) * (255 - a) + 127) / 255;
        return std::min<uint32_t>(v, 255) << s;
      };
      out.Set(x, y, ch(16) | ch(8) | ch(0));
    }
  }
  cairo_surface_destroy(surface);
  return out;
}

std::string CardElement(const std::u32string& caption) {
  if (caption == U"小王") return "black_joker";
  if (caption == U"大王") return "red_joker";
  if (caption.size() < 2) return "";
  const char32_t sign = caption.back();
  const std::u32string rank = caption.substr(0, caption.size() - 1);
  const char* suit = sign == U'♦' ? "diamond" : sign == U'♣' ? "club" : sign == U'♥' ? "heart" : sign == U'♠' ? "spade" : nullptr;
  if (!suit) return "";
  std::string r;
  if (rank == U"A") r = "1";
  else if (rank == U"J") r = "jack";
  else if (rank == U"Q") r = "queen";
  else if (rank == U"K") r = "king";
  else if (rank.size() <= 2 && rank[0] >= U'2' && rank[0] <= U'9') r = rank == U"10" ? "10" : std::string(1, static_cast<char>(rank[0]));
  else if (rank == U"10") r = "10";
  if (r.empty()) return "";
  return r + "_" + suit;
}

}  // namespace gifpack
