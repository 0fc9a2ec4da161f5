// The faces of the cards on the table.
#pragma once

#include <cstdint>

namespace qv {

class Client;

// Shows card picture `code` (suit index × 16 + rank) in image `slot` of the
// seat's card images (seat 0, 1 or 2), leaving its place and visibility.
void ShowCardPicture(Client& c, int16_t seat, int16_t slot, int16_t code);

}  // namespace qv
