// Showing a play the server reports (message 6). For the own seat it only
// takes the cards the server hands over with the play; for the left or right
// seat it plays the type's sound (and the bomb animation), lays the cards
// out face up, makes them the play to beat, shows a speech picture for the
// bombs and the plays of 4s, and updates the seat's count and fan of backs.
// The bomb's 80 ms and the slide let window events run; when the player
// leaves the table meanwhile the display stops there.
#pragma once

#include <cstdint>

namespace qv {

class Client;
class Image;
struct PlayMessage;

// Whether a play fits the table's room: at most 20 played cards, taken
// cards within the frame, and for the own seat within its 27 entries and
// card images. The dispatcher refuses one that does not before anything
// changes.
bool PlayFits(const Client& c, const PlayMessage& play);

// Gives a shown wild card of `seat` (the own seat's play too) the next of
// the hand's four frames imgDravikkuang(0..3), placed over `image`; a seat
// keeps the frames it was given in g_aSeatSlots6 (entry 5 counts them).
void FrameWildCard(Client& c, int16_t seat, const Image& image);

// True when it ran to its end; false when the player left during a wait.
bool ShowPlay(Client& c, const PlayMessage& play);

}  // namespace qv
