// The cards on the table: the card pictures, the two orders of a hand, the
// own hand closing up after a play, and the deal and play animations.
//
// A hand entry (CardEntry) names its card image by its slot: cardImage0 for
// the own seat, cardImage1 and cardImage2 for the left and right seat. The
// sorters move codes between the entries and leave every image in its place;
// only the pictures of entries whose code changed are loaded again. After
// anything that re-stacks the own row, imgLocation, Location, imgword1,
// imgword2 and Bank are brought to the front again.
//
// AnimateDeal and AnimatePlayedCards let pending window events run while
// they wait; everything else here runs straight through. Counts and indexes
// that come from server frames never index past a table: ranges are cut at
// the 27 entries of a seat and the 20 cards of a play, and a slot that names
// no image changes nothing.
#pragma once

#include <array>
#include <cstdint>

#include "game/game_state.h"

namespace qv {

class Client;
class Image;
class MainForm;
template <class T>
class ControlArray;

// The card images of relative seat 0, 1 or 2; nullptr for any other seat.
ControlArray<Image>* SeatCardImages(MainForm& t, int seat);
// Image `slot` of the seat, or nullptr when the seat or the slot has none.
Image* SeatCardImage(MainForm& t, int seat, int slot);

// Whether `code` (a CardPicCode) names a card picture: 3 to 18 (the
// diamonds, the jokers, the back), 19-31, 35-47 and 51-63.
bool IsCardPicture(int16_t code);

// Loads the card face `code` (a CardPicCode) into card image `slot` of
// `seat`; neither its place nor its visibility changes. A code that names no
// card picture minimises the table and restores the lobby (which ends the
// program when the lobby is gone) and changes no picture. A seat outside 0-2
// or a slot without an image does nothing.
void ShowCardPicture(Client& c, int16_t seat, int16_t slot, int16_t code);

// Orders the entries first .. first + count - 1 of the seat into the game's
// rank order (jokers, 3s, 2, A, K .. 4; with wildActive the wild cards join
// the front group) by the exchange sort, then shows them: the own seat's
// changed pictures reloaded, every own card lowered to g_iCardTop and stacked
// in entry order; seats 1 and 2 laid out as the revealed row of their play
// area, stopping for good at entry 26. Ends with g_iRaisedCount = 0 and the
// five table elements in front. A range past entry 26 is cut there; a count
// of 0 or less runs only that finish.
void SortHandByRank(Client& c, int16_t seat, int16_t count, bool wildActive, int16_t first);

// Orders the own entries 0 .. count - 1 by the size of each rank's group
// (a wild card in force counts as 10), ties by the rank rule. Raised cards
// stay raised: each exchange also exchanges the two images' Top.
void SortHandByCount(Client& c, int16_t seat, int16_t count, bool wildActive);

// Closes the own hand after a play: the cards on each side of the middle
// slide towards it over the played entries, the entries whose image lies
// raised (the cards just moved to the play area) leave the seat record, and a
// short hand that drifted more than 70 from g_iCardSpacing is laid out again
// around it. The marks name the hand positions taken into the play.
void CloseHandGaps(Client& c, const std::array<int16_t, kSeatCardCapacity>& played);

// One cycle of the deal: a card back flies to the own seat, the right seat
// and the left seat (moved by trmMovePai), and the fans take the cycle's
// picture. kind 0 the first cycle (shows the deck), 2 the middle ones, 1 the
// last (hides the deck). Lets window events run while a card flies; a flight
// also ends when the clear-table stops the timer or clears its flag.
void AnimateDeal(Client& c, int16_t kind);
// trmMovePai's event: the flying card moves 75 pixels for each set flag.
void trmMovePai_Timer(Client& c);

// Slides the cards of a play from their start places (24 design pixels off)
// into their row: for the own seat the images of g_aPlayCards(0 .. count - 1),
// for seat 1 or 2 its entries from g_aRevealCount on. A 1 ms wait letting
// events run follows every step; a card already in place costs nothing. Any
// other seat does nothing.
void AnimatePlayedCards(Client& c, int16_t count, int16_t seat);

// The previous-plays button: while a game runs and the current plays are
// shown, hides them, shows every seat's previous play and starts Timerformer.
void ShowPreviousPlays(Client& c);
// Timerformer's event, 3 seconds after the button: the previous plays leave
// and the current ones come back (the own one only while the play button is
// hidden).
void Timerformer_Timer(Client& c);

}  // namespace qv
