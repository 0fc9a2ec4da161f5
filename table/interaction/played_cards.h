// The plays on the table as the shown-card lists name them: a seat's latest
// play (g_aShownCards), the one before it (g_aShownCardsB) and the wild-card
// frames of its play (g_aSeatSlots6). A list holds at most 20 card slots,
// its element 20 the count; a slot outside 0-25, or one naming no loaded
// image, hides nothing. The animations and the previous-plays button are
// declared in hand_cards.h.
#pragma once

#include <array>
#include <cstdint>

namespace qv {

class Client;
class MainForm;

// Hides the card images of `seat` a shown-card list names.
void HideShown(MainForm& t, int seat, const std::array<int16_t, 21>& list);
// Hides a seat's wild-card frames: at most five, those naming a frame only.
void HideFrames(MainForm& t, const std::array<int16_t, 6>& slots);

// A seat's play becomes its previous one, off the table: the previous play's
// cards are hidden, the latest play's slots and count move into the previous
// list with their cards hidden, and the seat's wild-card frames go. The
// latest list keeps its count; the caller writes the next one. A seat
// outside 0-2 does nothing.
void RetireSeatPlay(Client& c, int seat);

}  // namespace qv
