// Card faces from an SVG card deck (a KDE card deck as Debian packages it:
// one element per card, "1_club" ... "king_spade", "red_joker",
// "black_joker", "back"), rendered by element id with librsvg at any size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/gifpack/canvas.h"

namespace gifpack {

class Deck {
 public:
  Deck();
  ~Deck();
  Deck(const Deck&) = delete;
  Deck& operator=(const Deck&) = delete;
  // Reads the deck (.svg or .svgz); false, with the reason, when it is none.
  bool Load(const std::string& path, std::string& error);
  bool Has(const std::string& elementId) const;
  // The element scaled to exactly width x height pixels over `paper`.
  // A canvas of `paper` alone when the element is missing.
  Canvas Render(const std::string& elementId, int32_t width, int32_t height, Rgb paper) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The deck's element of a card caption of the manifest ("10♥", "A♠",
// "小王", "大王"); "" for one that names no card.
std::string CardElement(const std::u32string& caption);

}  // namespace gifpack
