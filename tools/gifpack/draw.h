// Drawing the pictures of the manifests as a player of a card game expects
// them: card faces from an SVG deck, the table's felt in its two colours,
// framed dialogs and notices with their words, plates with their captions,
// fans of card backs, bubbles and lamps. Texts use the display's CJK font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gifpack/canvas.h"
#include "tools/gifpack/deck.h"
#include "tools/gifpack/manifest.h"
#include "tools/gifpack/text.h"

namespace gifpack {

struct Tools {
  const Font& font;
  const Deck* deck = nullptr;  // without one, faces are drawn from their caption
  bool ids = false;            // each picture carries its id (or name's length) in small digits
};

// The frames of one picture.
std::vector<Canvas> DrawPicture(const ManifestEntry& e, const Tools& t);

}  // namespace gifpack
