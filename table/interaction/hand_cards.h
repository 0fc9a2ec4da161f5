// The card pictures of the table, the sorting of a hand and the deal and
// play animations.
#pragma once

#include <array>
#include <cstdint>

#include "game/game_state.h"

namespace qv {

class Client;

// Loads the card face `code` (a CardPicCode) into card image `slot` of
// `seat`; neither its place nor its visibility changes.
void ShowCardPicture(Client& c, int16_t seat, int16_t slot, int16_t code);

// Orders the entries first .. first + count - 1 of the seat into the game's
// rank order and shows them again in that order.
void SortHandByRank(Client& c, int16_t seat, int16_t count, bool wildActive, int16_t first);
// Orders the seat's entries by the size of each rank's group.
void SortHandByCount(Client& c, int16_t seat, int16_t count, bool wildActive);

// Closes the own hand after a play: removes every entry whose image lies
// raised (the cards just moved to the play area) and moves the rest up. The
// marks name the hand positions taken into the play, all 27 of them.
void CloseHandGaps(Client& c, const std::array<int16_t, kSeatCardCapacity>& played);

// One step of the deal animation: kind 0 the first, 2 the middle ones, 1 the
// last. Lets pending window events run while it moves; always returns.
void AnimateDeal(Client& c, int16_t kind);

// Moves the cards of a play to their resting places: for the own seat the
// images of g_aPlayCards(0 .. count - 1), for seat 1 or 2 its entries from
// g_aRevealCount on. Lets pending window events run between the cards.
void AnimatePlayedCards(Client& c, int16_t count, int16_t seat);

}  // namespace qv
